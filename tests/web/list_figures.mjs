// The page's Load state list, measured on this machine (not a test: nothing
// here passes or fails). Run after tests/web/run.sh has built everything:
//
//   node tests/web/list_figures.mjs
//
// Prints the time from Enter on the menu's Load state row to the list shown,
// with five states saved in play (the median of 10 openings), and what each
// kept state takes in the browser's storage, its picture apart.
import { intoGame, launch, open, serve, ticks, webDir } from './harness.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await serve(webDir);
const browser = await launch();
const page = await open(browser, `${server.url}?args=--language+en`,
                        { init: () => {
                          localStorage.removeItem('quorvane.states');
                          // Before the page's own handler, which shows the list before it returns.
                          addEventListener('keydown', (e) => {
                            if (e.code === 'Enter') window.enterAt = performance.now();
                          }, true);
                        } });
await page.evaluate(() => {
  window.shownAt = [];
  const watch = setInterval(() => {
    if (!window.QuorvanePage) return;
    clearInterval(watch);
    const { menuShown } = window.QuorvanePage;
    window.QuorvanePage.menuShown = (open, words) => {
      window.shownAt.push({ at: performance.now(), words });
      menuShown(open, words);
    };
  }, 1);
});
const key = async (name) => {
  await page.keyboard.press(name, { delay: 20 });
  await sleep(40);
};
await intoGame(page);
for (let i = 1; i <= 5; ++i) {
  await key('F5');
  await page.waitForFunction((n) => window.quorvane.states.length === n, { timeout: 10000 }, i);
  await ticks(page, 40);
}
await key('F1');
await key('ArrowDown');
await key('ArrowDown');
const times = [];
for (let i = 0; i < 10; ++i) {
  await page.evaluate(() => { window.shownAt = []; });
  await key('Enter');
  await page.waitForFunction(() => window.shownAt.some((s) => s.words.startsWith('Load state:')), { timeout: 10000 });
  times.push(await page.evaluate(() => window.shownAt.find((s) => s.words.startsWith('Load state:')).at - window.enterAt));
  await key('Escape');
}
console.log(`the list of 5 states opens in ${median(times).toFixed(1)} ms (median of 10: ${times.map((t) => t.toFixed(1)).join(', ')})`);
const sizes = await page.evaluate(() => JSON.parse(localStorage.getItem('quorvane.states')).map((s) => ({
  all: JSON.stringify(s).length, text: s.text.length, picture: typeof s.picture === 'string' ? s.picture.length : 0,
})));
for (const s of sizes) {
  console.log(`  a kept state: ${s.all} characters in storage, of which the state's text ${s.text}, its picture ${s.picture}`);
}
console.log(`  all 5: ${(await page.evaluate(() => localStorage.getItem('quorvane.states').length))} characters`);
await browser.close();
await server.close();
