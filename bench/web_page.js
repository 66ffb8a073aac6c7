// Figures of the web page in Debian's Chromium (headless, driven by
// puppeteer-core, served from 127.0.0.1): the download size, gzipped; the
// time from the page's start to the start-up report; and over the paced
// picture demonstration, keys pressed as soon as each wait begins, the
// wall time against the modelled time between the first and the last
// frame after each key, and the CPU time of all of Chromium's processes
// (and over 5 s of a key wait in mode 13h, from 1 s after it began).
// Then the floors the page is measured against, in the same browser: the
// CPU time of 429 frames at 70 Hz of a page that only sets its timer, and
// of one that puts a single changed row a frame on a 320x200 canvas
// shown as the page shows it (floor.html, made here).
//
//   NODE_PATH=WEB/npm/node_modules node bench/web_page.js WEB [RUNS]
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const web = path.resolve(process.argv[2] || 'build-web');
const page = path.join(web, 'page'); // the page's files alone
const runs = Number(process.argv[3] || 3);
const CLOCK_TICKS_PER_SECOND = 100;

// The floors: a page with the demonstration's canvas, sized as the page
// sizes it, and a 70 Hz timer that puts `rows` rows a frame (none: only
// the timer) on it through an OffscreenCanvas, as the page draws.
const FLOOR_PAGE = `<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c" width="320" height="200" style="image-rendering:pixelated;width:960px;height:720px;display:block;margin:auto"></canvas>
<script>
const rows = Number(new URLSearchParams(location.search).get('rows'));
const context = document.getElementById('c').transferControlToOffscreen().getContext('2d', { alpha: false });
const frame = new ImageData(320, 200);
window.floor = { frames: 0, done: false };
window.startFloor = () => {
  const start = performance.now();
  const tick = () => {
    floor.frames += 1;
    frame.data.fill(floor.frames & 255);
    if (rows > 0) context.putImageData(frame, 0, 0, 0, (floor.frames * 7) % (200 - rows), 320, rows);
    if (floor.frames < 429) setTimeout(tick, Math.max(0, start + floor.frames * (1000 / 70) - performance.now()));
    else floor.done = true;
  };
  tick();
};
</script></body></html>`;

function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://x').pathname) || 'index.html';
    if (name === 'floor.html') return response.writeHead(200, { 'Content-Type': 'text/html' }).end(FLOOR_PAGE);
    const file = path.join(page, name);
    if (!fs.existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' });
    return response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// User and system time, in seconds, of a process and all its descendants.
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (error) {
      // The process has gone meanwhile.
    }
  }
  let total = 0;
  for (const [pid, own] of ticks) {
    for (let up = pid; up > 1; up = parents.get(up) || 0) {
      if (up === rootPid) {
        total += own;
        break;
      }
    }
  }
  return total / CLOCK_TICKS_PER_SECOND;
}

async function pressWhenWaiting(page, key, waits) {
  await page.waitForFunction((n) => ecc16Page.waitingForInput && ecc16Page.waits > n, { polling: 50, timeout: 60000 }, waits);
  const now = await page.evaluate(() => ecc16Page.waits);
  await page.keyboard.press(key);
  return now;
}

// The frames shown after wall time `from` and before `to` whose modelled
// time lies in [modelFrom, modelTo).
function segment(frames, from, to, modelFrom = -Infinity, modelTo = Infinity) {
  const inside = frames.filter(([shown, modelled]) => shown > from && shown < to && modelled >= modelFrom && modelled < modelTo);
  const first = inside[0];
  const last = inside[inside.length - 1];
  const wallMs = last[0] - first[0];
  const modelMs = last[1] - first[1];
  // How far any frame came from its modelled moment, reckoned from the
  // first: every effect between two frames is off by twice that at most.
  const driftMs = Math.max(...inside.map(([shown, modelled]) => Math.abs(shown - first[0] - (modelled - first[1]))));
  return { frames: inside.length, wallMs, modelMs, offPercent: ((wallMs - modelMs) / modelMs) * 100, driftMs };
}

async function main() {
  const files = ['index.html', 'ecc16.js', 'ecc16.wasm', 'hubble.pcx', 'splash.pcx'];
  let raw = 0;
  let gzipped = 0;
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(page, file));
    raw += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${file}: ${bytes.length} bytes, ${zlib.gzipSync(bytes, { level: 9 }).length} gzipped`);
  }
  console.log(`download: ${raw} bytes, ${gzipped} gzipped`);

  const server = await serve();
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'], defaultViewport: { width: 1280, height: 800 },
  });
  const browserPid = browser.process().pid;
  for (let run = 0; run < runs; run += 1) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => ecc16Page.reportShownAt !== null, { polling: 'raf' });
    const reportMs = await page.evaluate(() => ecc16Page.reportShownAt);
    await page.keyboard.type('Ab');
    let waits = await pressWhenWaiting(page, 'Enter', 0);
    waits = await pressWhenWaiting(page, 'Space', waits);
    // A key wait in mode 13h, the picture on the screen, once the page has
    // settled from the frames before it.
    await page.waitForFunction((n) => ecc16Page.waitingForInput && ecc16Page.waits > n, { polling: 50 }, waits);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const idleBefore = treeCpuSeconds(browserPid);
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const idlePercent = ((treeCpuSeconds(browserPid) - idleBefore) / 5) * 100;
    const cpuBefore = treeCpuSeconds(browserPid);
    const wallBefore = Date.now();
    for (let key = 0; key < 3; key += 1) waits = await pressWhenWaiting(page, 'Space', waits);
    await page.waitForFunction(() => ecc16Page.state === 'ended', { polling: 50, timeout: 60000 });
    const cpu = treeCpuSeconds(browserPid) - cpuBefore;
    const wall = (Date.now() - wallBefore) / 1000;
    const { frames, keyWaits } = await page.evaluate(() => ({ frames: ecc16Page.frames, keyWaits: ecc16Page.keyWaits }));
    const fades = segment(frames, keyWaits[0], keyWaits[1]);
    const rest = segment(frames, keyWaits[2], Infinity);
    // Each effect by its modelled times (core_tests), from the modelled
    // moment of the key that starts it, which the frame shown at the wait
    // gives (the clock stands while the program waits).
    const atWait = (wait) => frames.filter(([shown]) => shown <= wait).pop()[1];
    const effects = [];
    for (const [wait, durations] of [[keyWaits[0], [['fade to white', 243.6], ['fade in damaged', 196.6]]],
      [keyWaits[2], [['fade to black', 644.9], ['flow in', 2496.7], ['flow out', 2498.4]]]]) {
      let start = atWait(wait);
      for (const [name, modelledMs] of durations) {
        effects.push([name, segment(frames, wait, Infinity, start, start + modelledMs + 0.001)]);
        start += modelledMs;
      }
    }
    const show = (name, s) => `${name}: ${s.frames} frames, wall ${s.wallMs.toFixed(1)} ms, modelled ${s.modelMs.toFixed(1)} ms, ${s.offPercent >= 0 ? '+' : ''}${s.offPercent.toFixed(2)} %, largest drift of a frame ${s.driftMs.toFixed(1)} ms`;
    console.log(`run ${run + 1}: report shown ${reportMs.toFixed(0)} ms after the page's start`);
    console.log(`  ${show('fade to white, damage, fade in', fades)}`);
    console.log(`  ${show('fade to black, load, flow in, flow out', rest)}`);
    for (const [name, effect] of effects) console.log(`    ${show(name, effect)}`);
    console.log(`  picture demonstration: ${wall.toFixed(2)} s wall, ${cpu.toFixed(2)} s CPU of Chromium, ${((cpu / wall) * 100).toFixed(1)} %`);
    console.log(`  waiting for a key in mode 13h: ${idlePercent.toFixed(1)} % CPU of Chromium`);
    await page.close();
  }
  for (const [name, rows] of [['a 70 Hz timer alone', 0], ['one row a frame on the canvas', 1]]) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/floor.html?rows=${rows}`);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const cpuBefore = treeCpuSeconds(browserPid);
    const wallBefore = Date.now();
    await page.evaluate(() => window.startFloor());
    await page.waitForFunction(() => floor.done, { polling: 100, timeout: 60000 });
    const cpu = treeCpuSeconds(browserPid) - cpuBefore;
    const wall = (Date.now() - wallBefore) / 1000;
    console.log(`floor, ${name}: 429 frames, ${wall.toFixed(2)} s wall, ${cpu.toFixed(2)} s CPU of Chromium, ${((cpu / wall) * 100).toFixed(1)} %`);
    await page.close();
  }
  await browser.close();
  server.close();
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
