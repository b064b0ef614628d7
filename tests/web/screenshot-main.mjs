import { launch, serve } from "./browser.mjs";
import { writeFileSync } from "node:fs";
const [site, out] = process.argv.slice(2);
const {server, origin} = await serve([site]);
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.open(origin + "/index.html");
  await page.waitFor("document.querySelector('.tavlo-editor') !== null", 10000, "the main window");
  await new Promise(r => setTimeout(r, 500));
  writeFileSync(out, await page.screenshot());
  console.log(page.console.join("\n"), page.errors.join("\n"));
} finally {
  await browser.close();
  server.close();
}
