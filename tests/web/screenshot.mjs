// The page as the README shows it: the menu in a 960 x 640 tab, the More panel open.
//   node tests/web/screenshot.mjs docs/screenshots/web.png
import { launch, open, serve, waitForTick, webDir } from './harness.mjs';

const out = process.argv[2] || 'web.png';
const server = await serve(webDir, { '/menu.txt': Buffer.from('wait 30\npress Space\n') });
const browser = await launch();
const page = await open(browser, `${server.url}?args=--input+menu.txt`, { viewport: { width: 960, height: 640 } });
await waitForTick(page, 250);
await page.click('#more');
await page.screenshot({ path: out });
await browser.close();
await server.close();
console.log(`wrote ${out}`);
