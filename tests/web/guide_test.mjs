// The guide's pages as the site serves them, in headless Chromium: each page
// loads with no error in the page and no request that fails, every picture
// is decoded and drawn (its pixels looked at, not only its size), the font
// the site ships is the one the text is set in, and every link to another
// page or place of the set leads somewhere that exists.
//
//   node guide_test.mjs SITE
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { launch, serve } from "./browser.mjs";

const [site] = process.argv.slice(2);
let failures = 0;

function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) {
    failures++;
  }
}

const pages = readdirSync(join(site, "guide")).filter((name) => name.endsWith(".html")).sort();
const {server, origin} = await serve([site]);
const browser = await launch();
try {
  check(pages.includes("index.html"), "the guide has its first page");
  for (const name of pages) {
    const page = await browser.newPage();
    const failed = [];
    page.onEvent(function (message) {
      if (message.sessionId !== page.sessionId) {
        return;
      }
      if (message.method === "Network.loadingFailed") {
        failed.push(message.params.errorText + " " + message.params.requestId);
      } else if (message.method === "Network.responseReceived" && message.params.response.status >= 400 &&
                 !message.params.response.url.endsWith("/favicon.ico")) {
        // The browser asks for the server's icon by itself; the pages name none.
        failed.push(message.params.response.status + " " + message.params.response.url);
      }
    });
    await page.send("Network.enable");
    await page.open(origin + "/guide/" + name);
    await page.waitFor("document.readyState === 'complete'", 15000, name + " loaded");
    await page.evaluate("document.fonts.ready.then(() => true)");
    const report = await page.evaluate(`(function () {
      const pictures = Array.from(document.images).map(function (image) {
        const box = image.getBoundingClientRect();
        let colours = 0;
        if (image.complete && image.naturalWidth > 0) {
          const canvas = document.createElement("canvas");
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
          const seen = new Set();
          for (let i = 0; i < data.length && seen.size < 3; i += 4) {
            seen.add(data[i] * 65536 + data[i + 1] * 256 + data[i + 2]);
          }
          colours = seen.size;
          // The pictures are screenshots, opaque to their last row: a file
          // cut short leaves the rows it lacks transparent.
          for (let i = data.length - canvas.width * 4; i < data.length; i += 4) {
            if (data[i + 3] !== 255) {
              colours = 0;
              break;
            }
          }
        }
        return {src: image.getAttribute("src"), width: box.width, height: box.height, colours: colours};
      });
      const links = Array.from(document.querySelectorAll("a[href]")).map((a) => a.getAttribute("href"));
      const missing = links.filter(function (href) {
        const url = new URL(href, location.href);
        return url.pathname === location.pathname && url.hash !== "" &&
               document.getElementById(decodeURIComponent(url.hash.slice(1))) === null;
      });
      const faces = Array.from(document.fonts).filter((f) => f.family.replace(/"/g, "") === "TavloGuide");
      return {pictures: pictures, links: links, missing: missing,
              font: faces.length > 0 && faces.every((f) => f.status === "loaded") &&
                    document.fonts.check("16px TavloGuide", "手引き"),
              title: document.title};
    })()`);
    check(report.title.startsWith("Tavlo Type RZ-7 利用の手引き"), name + ": its title is the guide's");
    check(report.pictures.every((p) => p.width > 0 && p.height > 0 && p.colours >= 2),
          name + ": every picture is drawn (" + report.pictures.map((p) => p.src).join(", ") + ")");
    check(report.missing.length === 0, name + ": every link within the page finds its place " +
          JSON.stringify(report.missing));
    check(report.font, name + ": the text is set in the font the site ships");
    // Links to the other pages of the set, each loaded and checked for its place.
    for (const href of report.links.filter((h) => !h.startsWith("#"))) {
      const url = new URL(href, origin + "/guide/" + name);
      const other = await page.evaluate(`fetch(${JSON.stringify(url.pathname)}).then((r) => r.ok ? r.text() : "")`);
      const found = other !== "" && (url.hash === "" || other.includes('id="' + url.hash.slice(1) + '"'));
      check(found, name + ": " + href + " leads to a page and place of the guide");
    }
    check(failed.length === 0, name + ": no request failed " + JSON.stringify(failed));
    check(page.errors.length === 0, name + ": no error in the page " + JSON.stringify(page.errors));
  }
} catch (e) {
  console.log("FAIL " + (e && e.stack ? e.stack : e));
  failures++;
} finally {
  await browser.close();
  server.close();
}
process.exit(failures === 0 ? 0 : 1);
