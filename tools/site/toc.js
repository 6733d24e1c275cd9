// pkgdown 2.0's pages call Toc.init() from bootstrap-toc, which no package registry serves.
// This is the part of it that pkgdown uses: the "On this page" list, made of links to the
// headings in scope, two levels deep, with the headings' own ids.
window.Toc = {
  init: function (options) {
    var $ = window.jQuery;
    var $nav = options.$nav;
    var headings = options.$scope.filter(function () {
      return this.id && !this.hasAttribute("data-toc-skip");
    }).get();
    if (!$nav.length) return;
    // A page with no heading to list (the articles index, whose group titles have no ids)
    // gets no "On this page" at all: an empty one would also leave Bootstrap's scrollspy,
    // set up on #toc next, with no link to follow, which it fails on.
    if (headings.length === 0) {
      $nav.remove();
      return;
    }
    var level = function (h) { return Number(h.tagName.substring(1)); };
    var top = Math.min.apply(null, headings.map(level));
    var list = function () { return $('<ul class="nav nav-pills flex-column"></ul>'); };
    var $root = list();
    var $item = null;
    var $sub = null;
    headings.forEach(function (h) {
      if (level(h) > top + 1) return;
      var text = h.getAttribute("data-toc-text") || $(h).text().trim();
      var $li = $('<li class="nav-item"></li>')
        .append($('<a class="nav-link"></a>').attr("href", "#" + h.id).text(text));
      if (level(h) === top || $item === null) {
        $root.append($li);
        $item = $li;
        $sub = null;
      } else {
        if ($sub === null) $sub = list().appendTo($item);
        $sub.append($li);
      }
    });
    $nav.append($root);
  }
};
