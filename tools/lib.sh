# Shell functions shared by the scripts of tools/; sourced, never run.

# Copies the sources of the package at $root, or only the given paths of
# them, into the directory `dest`, leaving out what is no source: git's
# data, the site and its libraries, objects and libraries of a build, check
# directories and tarballs. The builds of the scripts work on such a copy,
# so that they leave nothing in the worktree.
copy_sources() {  # dest, paths (default: all)
  local dest="$1"
  shift
  mkdir -p "$dest"
  tar -C "$root" --exclude=.git --exclude=site --exclude=node_modules --exclude='*.o' \
    --exclude='*.so' --exclude='*.Rcheck' --exclude='*.tar.gz' -cf - "${@:-.}" |
    tar -C "$dest" -xf -
}

# The C++ sources whose layout .clang-format sets, relative to $root: all of
# src/ but the generated RcppExports.cpp and unicode_table.h, which stay as
# their generators write them.
formatted_sources() {
  (cd "$root" && ls src/*.cpp src/*.h | grep -vx -e src/RcppExports.cpp -e src/unicode_table.h)
}
