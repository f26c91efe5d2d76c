// The browser build's figures, measured on this machine (not a test: nothing
// here passes or fails). Run after tests/web/run.sh has built everything:
//
//   node tests/web/figures.mjs
//
// Prints: the bytes a visit transfers (raw, gzip-compressed, and as setup.sh web
// sends them: the build's .br), the time from navigation to the title picture in
// headless Chromium, the timedemo in the page against the native one in the same
// run, cold (a fresh browser) and warm, the same in Firefox when there is one,
// where a cold one spends its time (a CPU profile), and the CPU share of the
// browser's processes over 10 s of live play beside the desktop window's under Xvfb.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import puppeteer from 'puppeteer-core';

import { argsUrl, launch, nativeBin, nativeData, open, serve, sourceDir, waitForExit, waitForTick, webDir } from
  './harness.mjs';

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ticksPerSecond = Number(spawnSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).stdout.trim()) || 100;

// CPU seconds (user + system) of `root` and every process below it.
function treeCpuSeconds(root) {
  const parent = new Map(), cpu = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      cpu.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

async function cpuShare(root, seconds) {
  const c0 = treeCpuSeconds(root), t0 = performance.now();
  await sleep(seconds * 1000);
  return (treeCpuSeconds(root) - c0) / ((performance.now() - t0) / 1000);
}

const server = await serve(webDir);
const browser = await launch();

// ---- Bytes --------------------------------------------------------------------------
{
  const page = await open(browser, server.url);
  await waitForTick(page, 5);
  await page.close();
  let raw = 0, gz = 0, brotli = 0;
  const rows = [];
  for (const path of Object.keys(server.stats.files).sort()) {
    const bytes = readFileSync(join(webDir, path));
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    let br = packed;
    try {
      br = readFileSync(join(webDir, path === '/' ? 'index.html.br' : path + '.br')).length;
    } catch {
      // not precompressed (a picture): sent as it is
      br = bytes.length;
    }
    brotli += br;
    rows.push(`  ${path.padEnd(22)} ${String(bytes.length).padStart(8)} B raw ${String(packed).padStart(8)} B gzip ` +
              `${String(br).padStart(8)} B as setup.sh web sends it`);
  }
  console.log('bytes a visit transfers:');
  console.log(rows.join('\n'));
  console.log(`  all in           ${String(raw).padStart(8)} B raw ${String(gz).padStart(8)} B gzip` +
              ` ${String(brotli).padStart(8)} B (${(raw / 1024).toFixed(0)} KiB, ${(gz / 1024).toFixed(0)} KiB, ` +
              `${(brotli / 1024).toFixed(0)} KiB)`);
}

// ---- Navigation to the title picture ---------------------------------------------------
{
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    // The title is the first picture in mode 19: the middle of the canvas is no longer black.
    const at = await page.evaluate(() => new Promise((ok) => {
      const look = () => {
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(c.width >> 1, c.height >> 2, 1, 1).data;
        if (window.quorvane && window.quorvane.tick() > 0 && (d[0] | d[1] | d[2])) ok(performance.now());
        else requestAnimationFrame(look);
      };
      look();
    }));
    times.push(at);
    await page.close();
  }
  console.log(`navigation to the title picture: median ${median(times).toFixed(0)} ms of ${times.map((t) => t.toFixed(0)).join(', ')}`);
}

// ---- Timedemo: the page against the desktop, cold and warm ------------------------------
let nativeBest = 0;  // µs a frame, the best of the native runs
// Cold: a fresh browser, so nothing of the program is compiled or cached yet;
// warm: the same browser again, with its code cache and optimised tiers.
{
  const perFrame = (text) => Number(text.match(/([\d.]+) µs\/frame/)[1]);
  const cold = [], warm = [], native = [];
  const url = argsUrl(server.url, ['--headless', '--timedemo', '--input', 'demo.txt']);
  for (let i = 0; i < 3; ++i) {
    const run = spawnSync(nativeBin, ['--headless', '--timedemo', '--input', join(sourceDir, 'data', 'demo.txt'),
                                      '--data-dir', nativeData], { encoding: 'utf8' });
    native.push(perFrame(run.stderr));
    const fresh = await launch();
    for (const times of [cold, warm]) {
      const page = await open(fresh, url);
      await waitForExit(page);
      times.push(perFrame(await page.evaluate(() => window.quorvane.output)));
      await page.close();
    }
    await fresh.close();
  }
  const n = Math.min(...native), c = median(cold), w = Math.min(...warm);
  nativeBest = n;
  console.log(`timedemo: native ${n.toFixed(1)} µs/frame (best of 3); the page cold ${c.toFixed(1)} µs/frame ` +
              `(median of 3 fresh browsers, ${(c / n).toFixed(2)}x), warm ${w.toFixed(1)} µs/frame (best, ${(w / n).toFixed(2)}x)`);
}

// ---- The timedemo in Firefox, when there is one ----------------------------------------
// The same cold and warm runs in Firefox (FIREFOX names it, else firefox-esr or
// firefox on PATH), against the native runs above; nothing depends on it.
{
  const firefox = process.env.FIREFOX ||
                  (process.env.PATH || '').split(':').flatMap((d) => ['firefox-esr', 'firefox'].map((n) => join(d, n)))
                    .find((f) => existsSync(f));
  if (!firefox) {
    console.log('timedemo in Firefox: no Firefox here (FIREFOX names one)');
  } else {
    const perFrame = (text) => Number(String(text).match(/([\d.]+) µs\/frame/)[1]);
    const url = argsUrl(server.url, ['--headless', '--timedemo', '--input', 'demo.txt']);
    const cold = [], warm = [];
    // A fresh profile and browser for each round, gone afterwards whatever happened.
    const round = async () => {
      const profile = mkdtempSync(join(tmpdir(), 'quorvane-firefox-'));
      let fresh = null;
      try {
        fresh = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true,
                                         userDataDir: profile });
        for (const times of [cold, warm]) {
          const page = await fresh.newPage();
          await page.goto(url);
          await waitForExit(page);
          times.push(perFrame(await page.evaluate(() => window.quorvane.output)));
          await page.close();
        }
      } finally {
        await fresh?.close();
        rmSync(profile, { recursive: true, force: true });
      }
    };
    try {
      for (let i = 0; i < 3; ++i) await round();
      const c = median(cold), w = Math.min(...warm);
      console.log(`timedemo in Firefox: cold ${c.toFixed(1)} µs/frame (median of 3 fresh browsers, ` +
                  `${(c / nativeBest).toFixed(2)}x native), warm ${w.toFixed(1)} µs/frame (best, ${(w / nativeBest).toFixed(2)}x)`);
    } catch (e) {
      console.log(`timedemo in Firefox (${firefox}): failed: ${e.message.split('\n')[0]}`);
    }
  }
}

// ---- Where the page's timedemo goes ------------------------------------------------------
// One more cold timedemo, under the CPU profiler: the self time of the heaviest
// functions among the samples taken while the program is on the stack (the
// JavaScript it calls included). The functions are named when the page was
// linked with --profiling-funcs (QUORVANE_WEB names such a build's site).
{
  const fresh = await launch();
  const page = await fresh.newPage();
  const cdp = await page.target().createCDPSession();
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 50 });
  await cdp.send('Profiler.start');
  await page.goto(argsUrl(server.url, ['--headless', '--timedemo', '--input', 'demo.txt']));
  await waitForExit(page);
  const { profile } = await cdp.send('Profiler.stop');
  await fresh.close();
  const node = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const child of n.children ?? []) parent.set(child, n.id);
  const inProgram = (id) => {
    for (let at = id; at !== undefined; at = parent.get(at)) {
      if (node.get(at).callFrame.url.endsWith('quorvane.wasm')) return true;
    }
    return false;
  };
  const self = new Map();
  let total = 0;
  profile.samples.forEach((id, i) => {
    if (!inProgram(id)) return;
    const frame = node.get(id).callFrame;
    const name = `${frame.functionName || '(anonymous)'} (${frame.url.split('/').pop() || 'native'})`;
    const us = profile.timeDeltas[i] ?? 0;
    self.set(name, (self.get(name) ?? 0) + us);
    total += us;
  });
  console.log(`the cold timedemo profiled: ${(total / 1000).toFixed(1)} ms with the program on the stack; its heaviest:`);
  for (const [name, us] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) {
    console.log(`  ${(us / total * 100).toFixed(1).padStart(5)} %  ${name.slice(0, 110)}`);
  }
}

// ---- CPU in live play ------------------------------------------------------------------
{
  // The demo played at the real pace: from its level starts into play.
  const page = await open(browser, argsUrl(server.url, ['--input', 'demo.txt']));
  await waitForTick(page, 300);
  const share = await cpuShare(browser.process().pid, 10);
  await page.close();
  console.log(`CPU of the browser's processes over 10 s of live play: ${(share * 100).toFixed(1)} % of one core`);
}
await browser.close();
await server.close();

{
  // The desktop window under Xvfb, the same demo at the same pace.
  const work = mkdtempSync(join(tmpdir(), 'quorvane-figures-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((ok) => xvfb.stdio[3].once('data', (d) => ok(String(d).trim())));
  const env = { ...process.env, DISPLAY: `:${display}`, CI: 'true', SDL_VIDEODRIVER: 'x11', HOME: work,
                XDG_CONFIG_HOME: join(work, 'config') };
  const game = spawn(nativeBin, ['--data-dir', nativeData, '--input', join(sourceDir, 'data', 'demo.txt'), '--scale', '3'],
                     { env, cwd: work, stdio: 'ignore' });
  await sleep(300 / 70.086 * 1000);
  const [game10, xvfbShare] = await Promise.all([cpuShare(game.pid, 10), cpuShare(xvfb.pid, 10)]);
  game.kill();
  xvfb.kill();
  rmSync(work, { recursive: true, force: true });
  console.log(`CPU of the desktop window (960x720 under Xvfb) over 10 s of live play: ${(game10 * 100).toFixed(1)} %` +
              ` of one core, and Xvfb beside it ${(xvfbShare * 100).toFixed(1)} %`);
}
