// Opens a built site in headless Chromium, as a reader would, and reports what is broken.
//
//   node tools/site/check.mjs SITE [--search=TERM] [--follow=TEXT] [--screenshot=NAME=PAGE ...]
//
// Serves SITE on 127.0.0.1 (the search index is fetched by the page's script, which a
// file:// page may not do), visits every HTML page in it and reports the pages seen, and as
// problems every internal link whose file or anchor does not exist, every image that did not
// load, every request of the site that failed, every request to another host (the site must
// work offline), every script error and every error shown in an example's output. With
// --search it types TERM into the search box and reports the suggestions and where the first
// one leads; with --follow it clicks the home page's navigation link named TEXT (such as
// "Get started") and reports where it leads; with --screenshot it saves a PNG of PAGE as SITE/screenshots/NAME.png. Exits 1
// when there is a problem or the search finds nothing, 2 when it cannot run.
//
// The report goes to stdout, one tab-separated line per fact, so that R reads it without a
// JSON parser:  page PATH TITLE LANG | problem PAGE WHAT DETAIL | suggestion TEXT |
// opened PATH | followed TEXT PATH | screenshot FILE
//
// The browser is QUINTAREL_CHROMIUM, or chromium (or Chrome) found on PATH.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { chromium } from "playwright-core";

const args = process.argv.slice(2);
const site = args.find((a) => !a.startsWith("--"));
if (!site || !fs.existsSync(path.join(site, "index.html"))) {
  console.error("usage: node tools/site/check.mjs SITE [--search=TERM] [--screenshot=NAME=PAGE]");
  process.exit(2);
}
const root = path.resolve(site);
const searchTerm = args.find((a) => a.startsWith("--search="))?.slice("--search=".length);
const follow = args.find((a) => a.startsWith("--follow="))?.slice("--follow=".length);
const screenshots = args.filter((a) => a.startsWith("--screenshot=")).map((a) => {
  const [name, page] = a.slice("--screenshot=".length).split("=");
  return { name, page };
});

function findBrowser() {
  if (process.env.QUINTAREL_CHROMIUM) return process.env.QUINTAREL_CHROMIUM;
  const names = ["chromium", "chromium-browser", "google-chrome", "google-chrome-stable"];
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of names) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch {
        // not in this folder
      }
    }
  }
  return null;
}

// The file a site path names: a folder stands for its index.html.
function fileOf(urlPath) {
  let file = path.join(root, decodeURIComponent(urlPath));
  if (!file.startsWith(root)) return null;
  if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
  return fs.existsSync(file) ? file : null;
}

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
  ".json": "application/json", ".svg": "image/svg+xml", ".png": "image/png",
  ".jpg": "image/jpeg", ".woff": "font/woff", ".woff2": "font/woff2", ".ttf": "font/ttf",
  ".eot": "application/vnd.ms-fontobject", ".txt": "text/plain", ".xml": "application/xml",
};

function serve() {
  const server = http.createServer((req, res) => {
    const file = fileOf(new URL(req.url, "http://x").pathname);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function htmlPages(dir, prefix = "") {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const rel = prefix + e.name;
    if (e.isDirectory()) {
      // Libraries and files that the pages include, not pages of their own.
      if (["vendor", "deps", "screenshots"].includes(rel) || e.name.endsWith("_files")) return [];
      return htmlPages(path.join(dir, e.name), rel + "/");
    }
    return e.name.endsWith(".html") ? [rel] : [];
  }).sort();
}

const browserPath = findBrowser();
if (!browserPath) {
  console.error("check: no Chromium found: install it or set QUINTAREL_CHROMIUM");
  process.exit(2);
}

const server = await serve();
const origin = `http://127.0.0.1:${server.address().port}`;
// The flags this machine's closed network needs (no background connections); the sandbox
// is turned off only where Chromium refuses to start with it, as root.
const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  chromiumSandbox: process.getuid?.() !== 0,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"],
});
const report = { pages: [], problems: [], search: null, screenshots: [] };
const problem = (page, what, detail) => report.problems.push({ page, what, detail });

try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  // Nothing may come from another host: such a request is answered here, and reported.
  await context.route((url) => url.origin !== origin, (route) => route.abort("blockedbyclient"));

  const ids = new Map(); // page path -> the ids in it, once its scripts have run
  const links = []; // [page, absolute URL]
  for (const rel of htmlPages(root)) {
    const page = await context.newPage();
    page.on("pageerror", (e) => problem(rel, "script error", e.message));
    page.on("requestfailed", (r) => {
      const external = new URL(r.url()).origin !== origin;
      problem(rel, external ? "request to another host" : "failed request", r.url());
    });
    page.on("response", (r) => {
      if (r.status() >= 400) problem(rel, `HTTP ${r.status()}`, r.url());
    });
    await page.goto(`${origin}/${rel}`, { waitUntil: "load" });
    await page.waitForLoadState("networkidle");
    const seen = await page.evaluate(() => ({
      title: document.title,
      lang: document.documentElement.lang,
      text: (document.querySelector("main") || document.body).innerText.trim().length,
      ids: [...document.querySelectorAll("[id], a[name]")].map((e) => e.id || e.name),
      links: [...document.querySelectorAll("a[href]")].map((a) => a.href),
      // pkgdown shows an example or a chunk that failed as its error message.
      errors: [...document.querySelectorAll("main .r-err")].map((e) => e.innerText.trim()),
      // A code block that needs scrolling at this width: its longest line.
      wide: [...document.querySelectorAll("main pre")]
        .filter((p) => p.scrollWidth > p.clientWidth + 1)
        .map((p) => p.innerText.split("\n").reduce((a, l) => (l.length > a.length ? l : a), "")),
      brokenImages: [...document.images]
        .filter((i) => !i.complete || i.naturalWidth === 0)
        .map((i) => i.getAttribute("src") || "(an image with no source)"),
    }));
    if (seen.text === 0) problem(rel, "empty page", "");
    for (const src of seen.brokenImages) problem(rel, "missing image", src);
    for (const text of seen.errors) problem(rel, "error in the output", text);
    for (const text of seen.wide) problem(rel, "code wider than the column", text.trim());
    ids.set(rel, new Set(seen.ids));
    for (const href of seen.links) links.push([rel, href]);
    report.pages.push({ path: rel, title: seen.title, lang: seen.lang });
    await page.close();
  }

  for (const [rel, href] of links) {
    const url = new URL(href);
    if (url.origin !== origin) continue;
    const file = fileOf(url.pathname);
    if (!file) {
      problem(rel, "broken link", url.pathname);
      continue;
    }
    const target = path.relative(root, file).split(path.sep).join("/");
    const anchor = decodeURIComponent(url.hash.slice(1));
    if (anchor && ids.has(target) && !ids.get(target).has(anchor)) {
      problem(rel, "broken anchor", `${target}#${anchor}`);
    }
  }

  if (searchTerm) {
    const page = await context.newPage();
    await page.goto(`${origin}/index.html`, { waitUntil: "networkidle" });
    const box = page.locator("#search-input");
    await box.click();
    await box.pressSequentially(searchTerm, { delay: 20 });
    const suggestion = page.locator(".aa-suggestion").first();
    let suggestions = [];
    let opened = null;
    try {
      await suggestion.waitFor({ timeout: 10000 });
      suggestions = await page.locator(".aa-suggestion").allInnerTexts();
      await Promise.all([page.waitForURL((u) => u.pathname !== "/index.html"), suggestion.click()]);
      opened = new URL(page.url()).pathname.slice(1);
    } catch (e) {
      problem("index.html", "search", `no suggestion for ${searchTerm}: ${e.message.split("\n")[0]}`);
    }
    report.search = { term: searchTerm, suggestions: suggestions.map((s) => s.trim()), opened };
    await page.close();
  }

  if (follow) {
    const page = await context.newPage();
    await page.goto(`${origin}/index.html`, { waitUntil: "networkidle" });
    const link = page.locator("nav a.nav-link", { hasText: follow }).first();
    try {
      await Promise.all([page.waitForURL((u) => u.pathname !== "/index.html"), link.click()]);
      report.followed = { text: follow, path: new URL(page.url()).pathname.slice(1) };
    } catch (e) {
      problem("index.html", "navigation", `no link ${follow}: ${e.message.split("\n")[0]}`);
    }
    await page.close();
  }

  if (screenshots.length) fs.mkdirSync(path.join(root, "screenshots"), { recursive: true });
  for (const { name, page: rel } of screenshots) {
    const page = await context.newPage();
    await page.goto(`${origin}/${rel}`, { waitUntil: "networkidle" });
    const file = path.join(root, "screenshots", `${name}.png`);
    await page.screenshot({ path: file });
    report.screenshots.push(file);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}

const line = (...fields) => fields.map((f) => String(f ?? "").replace(/\s+/g, " ")).join("\t");
const lines = [
  ...report.pages.map((p) => line("page", p.path, p.title, p.lang)),
  ...report.problems.map((p) => line("problem", p.page, p.what, p.detail)),
  ...(report.search?.suggestions ?? []).map((s) => line("suggestion", s)),
  ...(report.search?.opened ? [line("opened", report.search.opened)] : []),
  ...(report.followed ? [line("followed", report.followed.text, report.followed.path)] : []),
  ...report.screenshots.map((f) => line("screenshot", f)),
];
process.stdout.write(lines.map((l) => l + "\n").join(""));
const searchFailed = report.search !== null && report.search.suggestions.length === 0;
process.exit(report.problems.length > 0 || searchFailed ? 1 : 0);
