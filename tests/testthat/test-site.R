# The documentation site as a reader meets it: built from the source tree by tools/site.sh,
# then opened in headless Chromium by tools/site/check.mjs, which visits every page.

site_root <- function() {
  root <- Sys.getenv("QUINTAREL_ROOT", test_path("..", ".."))
  if (file.exists(file.path(root, "_pkgdown.yml"))) normalizePath(root) else NA_character_
}

# The browser check runs only from the source tree (not in R CMD check, whose copy has no
# _pkgdown.yml), with pkgdown, Chromium and the check's driver at hand.
skip_without_site_tools <- function() {
  root <- site_root()
  skip_if(is.na(root), "not run from the source tree, which the site is built from")
  skip_if(nzchar(Sys.getenv("QUINTAREL_MEMCHECK")),
          "the site is not built under the memory checks: it runs no native code of its own")
  skip_if_not_installed("pkgdown")
  browser <- Sys.getenv("QUINTAREL_CHROMIUM")
  if (!nzchar(browser)) {
    found <- Sys.which(c("chromium", "chromium-browser", "google-chrome", "google-chrome-stable"))
    browser <- c(found[nzchar(found)], "")[[1L]]
  }
  skip_if(!nzchar(browser),
          "Chromium not found on PATH or in QUINTAREL_CHROMIUM: bash tools/setup.sh installs it")
  skip_if(!nzchar(Sys.which("node")) ||
            !dir.exists(file.path(root, "tools", "site", "node_modules", "playwright-core")),
          "node or tools/site/node_modules is missing: bash tools/setup.sh installs them")
  list(root = root, browser = unname(browser))
}

# Runs the browser check on a site folder: its exit status, its report (one data frame of
# fields per kind of line), and what it wrote to stderr.
check_site <- function(tools, site, ...) {
  err <- tempfile()
  out <- suppressWarnings(system2(
    "node", c(shQuote(file.path(tools$root, "tools", "site", "check.mjs")), shQuote(site), ...),
    env = paste0("QUINTAREL_CHROMIUM=", shQuote(tools$browser)), stdout = TRUE, stderr = err
  ))
  fields <- strsplit(out, "\t", fixed = TRUE)
  of_kind <- function(kind, names) {
    rows <- Filter(function(f) f[1L] == kind, fields)
    cols <- lapply(seq_along(names) + 1L, function(i) {
      vapply(rows, function(f) if (length(f) >= i) f[i] else "", "")
    })
    as.data.frame(stats::setNames(cols, names), stringsAsFactors = FALSE)
  }
  list(
    status = if (is.null(attr(out, "status"))) 0L else attr(out, "status"),
    pages = of_kind("page", c("path", "title", "lang")),
    problems = of_kind("problem", c("page", "what", "detail")),
    suggestions = of_kind("suggestion", "text")$text,
    opened = of_kind("opened", "path")$path,
    followed = of_kind("followed", c("text", "path")),
    screenshots = of_kind("screenshot", "file")$file,
    stderr = readLines(err)
  )
}

problems_text <- function(p) paste(p$page, p$what, p$detail, sep = ": ", collapse = "\n")

test_that("the browser check sees broken links, images and anchors, other hosts, errors", {
  tools <- skip_without_site_tools()
  site <- tempfile("site")
  dir.create(site)
  on.exit(unlink(site, recursive = TRUE), add = TRUE)
  writeLines(c(
    "<html><head><title>home</title></head><body><main>",
    "<a href='other.html#there'>fine</a> <a href='missing.html'>gone</a>",
    "<a href='other.html#nowhere'>no anchor</a> <img src='nope.png' alt=''>",
    "<pre><span class='r-err co'>#> Error in f(): failed</span></pre>",
    "<pre style='width: 200px'>short\n", strrep("long ", 100), "</pre>",
    "<script src='http://example.invalid/lib.js'></script>",
    "</main></body></html>"
  ), file.path(site, "index.html"))
  writeLines("<html><body><main><h2 id='there'>there</h2></main></body></html>",
             file.path(site, "other.html"))

  got <- check_site(tools, site)

  expect_identical(got$status, 1L)
  expect_setequal(got$pages$path, c("index.html", "other.html"))
  p <- got$problems
  found <- paste(p$page, p$what, sub("^http://[^/]*", "", p$detail))
  expect_setequal(found, c("index.html broken link /missing.html",
                           "index.html broken anchor other.html#nowhere",
                           "index.html missing image nope.png",
                           "index.html HTTP 404 /nope.png",
                           "index.html error in the output #> Error in f(): failed",
                           paste("index.html code wider than the column",
                                 trimws(strrep("long ", 100))),
                           "index.html request to another host /lib.js"))
})

test_that("the built site: pages render, links and images resolve, search finds doc_validar", {
  tools <- skip_without_site_tools()
  site <- file.path(tools$root, "site")
  # The site documents the quintarel under test: the one these tests loaded.
  lib <- dirname(find.package("quintarel"))
  build <- suppressWarnings(system2(
    "bash", c(shQuote(file.path(tools$root, "tools", "site.sh")), "--lib", shQuote(lib)),
    stdout = TRUE, stderr = TRUE
  ))
  expect_null(attr(build, "status"), label = paste(utils::tail(build, 30), collapse = "\n"))

  got <- check_site(tools, site, "--search=doc_validar", "--follow=Get started",
                    "--screenshot=home=index.html",
                    "--screenshot=reference-doc_validar=reference/doc_validar.html",
                    "--screenshot=primeiros-passos=articles/primeiros-passos.html")
  expect_identical(nrow(got$problems), 0L, label = problems_text(got$problems))
  expect_identical(got$status, 0L, label = paste(got$stderr, collapse = "\n"))

  # Every exported function has its page, every vignette its article, besides the home page,
  # the reference index and the changelog; and the reference index lists every function.
  exports <- sort(getNamespaceExports("quintarel"))
  vignettes <- sub("[.]Rmd$", "", dir(file.path(tools$root, "vignettes"), "[.]Rmd$"))
  wanted <- c("index.html", "reference/index.html", "news/index.html",
              sprintf("reference/%s.html", exports), sprintf("articles/%s.html", vignettes))
  expect_identical(setdiff(wanted, got$pages$path), character())
  index <- paste(readLines(file.path(site, "reference", "index.html")), collapse = "\n")
  listed <- vapply(exports, function(f) grepl(sprintf("href=\"%s.html\"", f), index, fixed = TRUE),
                   logical(1))
  expect_identical(exports[!listed], character())

  expect_match(got$suggestions[1L], "doc_validar", fixed = TRUE)
  expect_identical(got$opened, "reference/doc_validar.html")

  # A new user lands on the Portuguese guide, a page in pt-BR that names every kind the
  # package knows (read from the package, so the guide cannot fall behind a new kind); the
  # reference stays in English.
  expect_identical(got$followed$path, "articles/primeiros-passos.html")
  lang <- stats::setNames(got$pages$lang, got$pages$path)
  expect_identical(unname(lang[c("articles/primeiros-passos.html", "articles/convencoes.html",
                                 "reference/doc_validar.html", "index.html")]),
                   c("pt-BR", "pt-BR", "en", "en"))
  guia <- paste(readLines(file.path(site, "articles", "primeiros-passos.html"), encoding = "UTF-8"),
                collapse = "\n")
  guia <- gsub("&quot;|&#34;", "\"", gsub("<[^>]*>", "", guia))
  kinds <- quintarel:::kind_table$name
  named <- vapply(kinds, function(k) grepl(sprintf("\"%s\"", k), guia, fixed = TRUE), NA)
  expect_identical(kinds[!named], character())
  expect_match(guia, "uf = ", fixed = TRUE)
  for (label in c("Nesta página", "Desenvolvido por")) expect_match(guia, label, fixed = TRUE)

  png <- file.path(site, "screenshots",
                   c("home.png", "reference-doc_validar.png", "primeiros-passos.png"))
  expect_identical(normalizePath(got$screenshots), normalizePath(png))
  for (f in png) expect_identical(readBin(f, "raw", 8L), as.raw(c(137, 80, 78, 71, 13, 10, 26, 10)))
})

test_that("every help page links the conventions page in its See also", {
  db <- tools::Rd_db("quintarel")
  links <- vapply(db, function(rd) {
    seealso <- Filter(function(s) identical(attr(s, "Rd_tag"), "\\seealso"), rd)
    any(grepl("vignette(\"convencoes\")", unlist(seealso), fixed = TRUE))
  }, NA)
  expect_identical(names(db)[!links], character())
})

test_that("the README's install lines name what DESCRIPTION needs, and install over 0.1.0", {
  root <- site_root()
  skip_if(is.na(root), "not run from the source tree, whose README.md is read")
  readme <- readLines(file.path(root, "README.md"), encoding = "UTF-8")
  desc <- read.dcf(file.path(root, "DESCRIPTION"))
  field <- function(f) {
    p <- trimws(sub("[(].*", "", strsplit(desc[, f], ",")[[1L]]))
    setdiff(p[nzchar(p)], c("R", "parallel", "utils"))
  }
  line <- grep("^install[.]packages[(]", readme, value = TRUE)
  expect_length(line, 1L)
  named <- regmatches(line, gregexpr("\"[^\"]+\"", line))[[1L]]
  expect_setequal(gsub("\"", "", named),
                  unique(c(field("Imports"), field("LinkingTo"), desc[, "VignetteBuilder"],
                           "rmarkdown")))
  # The R version the README names is the one DESCRIPTION requires.
  r <- sub(".*R [(]>= ([0-9.]+)[)].*", "\\1", desc[, "Depends"])
  expect_match(paste(readme, collapse = " "),
               sprintf("needs R %s or later", sub("[.]0$", "", r)), fixed = TRUE)
  expect_match(grep("install_local", readme, value = TRUE), "force = TRUE", fixed = TRUE)
  expect_match(grep("install_local", readme, value = TRUE), "build_vignettes = TRUE",
               fixed = TRUE)
  expect_match(paste(readme, collapse = " "), "apt-get install r-base-dev pandoc libuv1-dev",
               fixed = TRUE)
})
