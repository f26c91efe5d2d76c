// The page as the README and docs/web.md show it: the menu in a 960 x 640 tab,
// the More panel open; and, given a second file, the page's own menu over the
// picture on its list of two states saved a moment apart.
//   node tests/web/screenshot.mjs docs/screenshots/web.png docs/screenshots/web-menu-load.png
import { launch, open, serve, ticks, waitForTick, webDir } from './harness.mjs';

const out = process.argv[2] || 'web.png';
const menuOut = process.argv[3];
const server = await serve(webDir, { '/menu.txt': Buffer.from('wait 30\npress Space\n') });
const browser = await launch();
const page = await open(browser, `${server.url}?args=--input+menu.txt+--language+en`,
                        { viewport: { width: 960, height: 640 }, init: () => localStorage.removeItem('quorvane.states') });
await waitForTick(page, 250);
await page.click('#more');
await page.screenshot({ path: out });
console.log(`wrote ${out}`);
if (menuOut) {
  await page.click('#more');
  const key = async (name) => {
    await page.keyboard.press(name, { delay: 30 });
    await new Promise((ok) => setTimeout(ok, 50));
  };
  await key('F5');
  await ticks(page, 140);
  await key('F5');
  await page.waitForFunction(() => window.quorvane.states.length === 2);
  await new Promise((ok) => setTimeout(ok, 5500));  // the notices gone
  for (const name of ['F1', 'ArrowDown', 'ArrowDown', 'Enter', 'ArrowDown']) await key(name);
  await new Promise((ok) => setTimeout(ok, 200));
  await page.screenshot({ path: menuOut });
  console.log(`wrote ${menuOut}`);
}
await browser.close();
await server.close();
