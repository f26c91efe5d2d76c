// Videos made in the page (Save video, Video of a recording…) against the
// desktop's lossless --video of the same run, and the desktop's videos played
// in the page's browser. Decoding and comparing is Debian's ffmpeg.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after } from 'node:test';

import { open, runNative, serve, servedPage, sourceDir, test, waitForTick, webDir } from './harness.mjs';

let downloads;
const run = servedPage({}, async ({ browser }) => {
  downloads = mkdtempSync(join(tmpdir(), 'quorvane-downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
});
after(() => rmSync(downloads, { recursive: true, force: true }));

const ffmpegThere = spawnSync('ffmpeg', ['-version']).status === 0 && spawnSync('ffprobe', ['-version']).status === 0;
const skip = ffmpegThere ? false : 'ffmpeg is not installed';

async function downloaded(prefix, timeout) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const name = readdirSync(downloads).find((f) => f.startsWith(prefix) && !f.endsWith('.crdownload'));
    if (name) {
      const path = join(downloads, name);
      return { name, path, bytes: readFileSync(path) };
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  assert.fail(`no download named ${prefix}…`);
}

const frameCount = (file) => Number(spawnSync('ffprobe', ['-v', 'error', '-count_frames', '-select_streams', 'v:0',
                                                          '-show_entries', 'stream=nb_read_frames', '-of', 'csv=p=0',
                                                          file], { encoding: 'utf8' }).stdout.trim());

// Both videos decoded to RGB and compared frame by frame, paired by their
// order (the containers keep time in other units): the lowest PSNR of a frame,
// and the mean over all (dB; Infinity for identical frames); `frames`: only the first so many.
// Each frame is renumbered in one time base for both, so that the pairing can't
// drift on the containers' own rounding of 1/70 s (which let a frame be paired twice).
function comparePictures(lossy, lossless, frames = 0) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvane-psnr-'));
  try {
    const stats = join(dir, 'psnr.txt');
    const each = `${frames ? `trim=end_frame=${frames},` : ''}settb=1/70,setpts=N,format=rgb24`;
    const pair = `[0:v]${each}[a];[1:v]${each}[b];[a][b]psnr=stats_file=${stats}`;
    const ran = spawnSync('ffmpeg', ['-v', 'error', '-i', lossy, '-i', lossless, '-lavfi', pair, '-f', 'null', '-'],
                          { encoding: 'utf8' });
    assert.equal(ran.status, 0, ran.stderr);
    const psnr = readFileSync(stats, 'utf8').trim().split('\n')
      .map((line) => Number(/psnr_avg:(\S+)/.exec(line)[1].replace('inf', 'Infinity')));
    return { frames: psnr.length, lowest: Math.min(...psnr), mean: psnr.reduce((a, b) => a + b, 0) / psnr.length };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// 4:2:0 keeps colour at half the resolution each way, and the game's pixels
// are sharp and saturated: the desktop's own .mp4 of the demo has frames at
// 31 dB (37 dB the median). A frame out of step drops one below 10 dB.
const kLowestPsnr = 28;

const demo = readFileSync(join(sourceDir, 'data', 'demo.txt'), 'utf8');
const refreshes = (hashLog) => hashLog.trim().split('\n').length;

test('a recording picked in the page downloads as a video: a frame per refresh, the desktop\'s frames', { skip },
     async () => {
  const native = runNative(['--headless', '--input', 'demo.txt', '--hash-log', 'n.hash', '--video', 'n.mkv',
                            '--video-size', '1280x960'], { 'demo.txt': demo });
  try {
    assert.equal(native.code, 0, native.err);
    const page = await open(run.browser, run.server.url);
    await waitForTick(page, 10);
    await (await page.$('#video-file')).uploadFile(join(sourceDir, 'data', 'demo.txt'));
    const file = await downloaded('quorvane-video', 300000);
    assert.match(file.name, /^quorvane-video\.(mp4|webm)$/);
    // The session holds still meanwhile, and after.
    assert.match(await page.evaluate(() => document.getElementById('note').textContent), /^The video is saved: 6521 /);
    const held = await page.evaluate(() => window.quorvane.tick());
    await new Promise((ok) => setTimeout(ok, 300));
    assert.equal(await page.evaluate(() => window.quorvane.tick()), held, 'the session ran on');
    const made = await page.evaluate(() => window.quorvane.video);
    console.log(`# the demo as a video in the page: ${made.frames} refreshes in ${made.seconds.toFixed(1)} s, ` +
                `${Math.round(made.frames / made.seconds)} a second, ` +
                `${(made.frames / 70.086 / made.seconds).toFixed(1)}x real time, ${made.bytes} bytes (${made.type})`);

    const count = refreshes(native.read('n.hash'));
    assert.equal(made.frames, count);
    assert.equal(frameCount(file.path), count, 'the downloaded file holds another number of frames');
    assert.equal(frameCount(native.path('n.mkv')), count);
    const { frames, lowest, mean } = comparePictures(file.path, native.path('n.mkv'));
    console.log(`# against the desktop's lossless video: PSNR ${lowest.toFixed(1)} dB at worst, ${mean.toFixed(1)} dB mean`);
    assert.equal(frames, count);
    assert.ok(mean > 35 && lowest > kLowestPsnr, `${mean.toFixed(1)} dB mean, a frame at ${lowest.toFixed(1)} dB`);
    assert.equal(await page.$('iframe'), null, 'the hidden copy of the page stayed');
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    native.remove();
    rmSync(join(downloads, 'quorvane-video.mp4'), { force: true });
    rmSync(join(downloads, 'quorvane-video.webm'), { force: true });
  }
});

test('Save video makes the session so far, to the refresh it was asked at', { skip }, async () => {
  const page = await open(run.browser, run.server.url);
  await waitForTick(page, 60);
  await page.keyboard.press('Space');  // past the title
  await waitForTick(page, 260);
  await page.keyboard.press('ArrowDown');
  await waitForTick(page, 300);
  await page.click('#more');
  await page.click('#video');
  const file = await downloaded('quorvane-video', 60000);
  const made = await page.evaluate(() => window.quorvane.video);
  const asked = made.frames;
  const tick = await page.evaluate(() => window.quorvane.tick());
  assert.ok(asked >= 300 && asked <= tick, `${asked} frames, the session at refresh ${tick}`);
  const recording = await page.evaluate(() => window.quorvane.readFile('session.txt'));
  assert.match(recording, /down Down/);
  assert.deepEqual(page.errors, []);
  await page.close();

  // The same run on the desktop, from the session's recording, to the same refresh.
  const waited = recording.split('\n').reduce((t, l) => (/^wait \d+$/.test(l) ? t + Number(l.slice(5)) : t), 0);
  const native = runNative(['--headless', '--input', 'rec.txt', '--video', 'n.mkv', '--video-size', '1280x960',
                            '--hash-log', 'n.hash'], { 'rec.txt': `${recording}wait ${asked - waited + 1}\n` });
  try {
    const compared = comparePictures(file.path, native.path('n.mkv'), asked);
    assert.equal(frameCount(file.path), asked);
    assert.equal(compared.frames, asked);
    assert.ok(compared.lowest > kLowestPsnr, `a frame at ${compared.lowest.toFixed(1)} dB`);
  } finally {
    native.remove();
    rmSync(file.path, { force: true });
  }
});

test('the desktop\'s .mp4 and .webm play to their end in the page\'s browser', { skip }, async () => {
  const script = 'wait 30\npress Space\nwait 100\n';
  const files = {};
  for (const name of ['n.mp4', 'n.webm']) {
    const native = runNative(['--headless', '--input', 's.txt', '--video', name], { 's.txt': script });
    try {
      assert.equal(native.code, 3, native.err);  // the script ends at the menu, which waits for a key
      files['/' + name] = native.read(name, 'binary');
    } finally {
      native.remove();
    }
  }
  const local = await serve(webDir, files);
  try {
    const page = await open(run.browser, local.url);
    for (const name of Object.keys(files)) {
      const played = await page.evaluate((src) => new Promise((ok, fail) => {
        const v = document.createElement('video');
        v.muted = true;
        v.onended = () => ok({ ended: v.ended, at: v.currentTime, frames: v.getVideoPlaybackQuality().totalVideoFrames,
                               width: v.videoWidth, height: v.videoHeight });
        v.onerror = () => fail(new Error(`${src}: ${v.error && v.error.message}`));
        v.src = src;
        document.body.append(v);
        v.play().catch(fail);
      }), name);
      assert.ok(played.ended, name);
      assert.deepEqual([played.width, played.height], [1280, 960], name);
      assert.ok(played.at > 1.5 && played.frames > 60, `${name}: ${JSON.stringify(played)}`);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await local.close();
  }
});
