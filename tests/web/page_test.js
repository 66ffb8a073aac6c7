// The page in Debian's Chromium, driven by puppeteer-core, served from
// 127.0.0.1 by the test itself, typed at as a person types. What it shows
// is held against the native program: the text screen against the native
// program's screen in a tmux pane of 80x25 given the same keys, the canvas
// at the three key waits against the frames of the native headless run
// (ecc16-states, read back by ImageMagick), compared as DAC levels. Files
// are dropped on it from the disk, and a phone is emulated by its screen
// and touch, its keyboard by the input events a phone's keyboard sends.
//
//   ECC16_WEB_BUILD=PAGE_DIR ECC16_NATIVE_BUILD=DIR node --test tests/web/
//
// The effects' pacing is printed as a figure, never asserted: only the
// order and completeness of the frames and waits are.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launchChromium } = require('./page_server.js');

const webBuild = path.resolve(process.env.ECC16_WEB_BUILD || 'build-web/page');
// Screenshots go beside the page's folder, which is served whole.
const screenshots = path.dirname(webBuild);
const nativeBuild = path.resolve(process.env.ECC16_NATIVE_BUILD || 'build');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'ecc16-page-'));
const LIMIT_MS = 60000;

// The typed line: é is in code page 437 (82h), € is not and is refused with
// a bell; Backspace held down (its repeat counts in the line) takes back the
// x and the b, and the b is typed again.
const TYPED = 'Aé€bx';

let server;
let browser;
let base;

before(async () => {
  // Below /no-hubble/ hubble.pcx is missing.
  server = await serve(webBuild, (urlPath) => (urlPath.startsWith('/no-hubble/') ? 'hubble.pcx' : null));
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launchChromium({
    args: ['--no-sandbox', '--window-size=1280,900', '--autoplay-policy=no-user-gesture-required'],
    defaultViewport: { width: 1280, height: 900 },
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

async function openPage(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' && !message.text().startsWith('Failed to load resource'))
      errors.push(`console: ${message.text()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.ecc16Page && window.ecc16Page.state === 'running', { timeout: LIMIT_MS });
  return { page, errors };
}

function nextFrames(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Waits until the program waits for input, with its text redrawn; returns
// how many times it has waited.
async function waitForIdle(page) {
  await page.waitForFunction(() => ecc16Page.waitingForInput, { timeout: LIMIT_MS, polling: 20 });
  await nextFrames(page);
  return page.evaluate(() => ecc16Page.waits);
}

// Presses a key (or does `act`) once the program waits, then waits for
// its next wait.
async function pressAndWait(page, key, act = () => page.keyboard.press(key)) {
  const waits = await waitForIdle(page);
  await act();
  await page.waitForFunction((n) => ecc16Page.waitingForInput && ecc16Page.waits > n,
    { timeout: LIMIT_MS, polling: 20 }, waits);
  await nextFrames(page);
}

// Types as a person types: every character a key press, those outside
// puppeteer's US layout sent as a key of a national layout sends them.
async function typeLikeAPerson(page, text) {
  const session = await page.createCDPSession();
  for (const character of text) {
    if (character.charCodeAt(0) < 0x80) {
      await page.keyboard.press(character);
      continue;
    }
    await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: character, text: character, unmodifiedText: character });
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
  }
  await session.detach();
}

// The 25 lines of the text screen, as a reader of the page gets them.
async function textScreen(page) {
  const lines = await page.$eval('#text-screen', (element) => element.textContent.split('\n'));
  assert.equal(lines.length, 25);
  assert.ok(lines.every((line) => [...line].length === 80), 'lines of 80 characters');
  return lines.map((line) => line.trimEnd());
}

async function canvasLevels(page) {
  const rgba = await page.evaluate(() => Array.from(ecc16Page.pixels()));
  const levels = new Uint8Array(320 * 200 * 3);
  for (let k = 0; k < 320 * 200; k += 1)
    for (let c = 0; c < 3; c += 1) levels[k * 3 + c] = rgba[k * 4 + c] >> 2;
  return levels;
}

// What the status line and the page's title say the program waits for,
// and the status's English line.
const LINE = 'ecc16 \u2014 tapez une ligne, puis Entree';
const KEY_WAITS = ["(1/4) : l'image", '(2/4) : les degats', '(3/4) : la correction', '(4/4) : la fin']
  .map((step) => `ecc16 \u2014 appuyez sur une touche ${step}`);
const IN_ENGLISH = {
  [LINE]: 'type a line, then Enter',
  ...Object.fromEntries(KEY_WAITS.map((wait, k) =>
    [wait, `press a key (${k + 1}/4): the ${['picture', 'damage', 'correction', 'end'][k]}`])),
  ecc16: 'the program runs',
};
async function assertStatus(page, wanted) {
  assert.deepEqual(await page.evaluate(() => [document.getElementById('status').textContent, document.title,
    document.getElementById('status-en').textContent]), [wanted, wanted, IN_ENGLISH[wanted]]);
}

// The size and contrast of every visible text in the elements that the
// selectors name: [text, font size in px, contrast with the background
// behind it by WCAG 2's relative luminance].
function wordsOnThePage(page, ...selectors) {
  return page.evaluate((roots) => {
    const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
    const luminance = (rgb) => {
      const [r, g, b] = rgb.slice(0, 3).map((value) => {
        const c = value / 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const backgroundOf = (element) => {
      for (let at = element; at; at = at.parentElement) {
        const colour = channels(getComputedStyle(at).backgroundColor);
        if (colour.length < 4 || colour[3] > 0) return colour;
      }
      return [255, 255, 255];
    };
    const words = [];
    for (const root of roots) {
      for (const element of document.querySelectorAll(`${root}, ${root} *`)) {
        const text = [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE)
          .map((node) => node.textContent).join('').trim();
        if (text === '' || element.getClientRects().length === 0) continue;
        const style = getComputedStyle(element);
        const [lighter, darker] = [luminance(channels(style.color)), luminance(backgroundOf(element))]
          .sort((a, b) => b - a);
        words.push([text, parseFloat(style.fontSize), (lighter + 0.05) / (darker + 0.05)]);
      }
    }
    return words;
  }, selectors);
}

// Every text 16 px or more, at 4.5:1 or more (WCAG AA); the elements'
// text as a reader gets it, blanks run together.
async function assertReadable(page, ...selectors) {
  const words = await wordsOnThePage(page, ...selectors);
  assert.ok(words.length > 0, `words in ${selectors}`);
  for (const [text, size, contrast] of words) {
    assert.ok(size >= 16, `${size} px: ${text}`);
    assert.ok(contrast >= 4.5, `contrast ${contrast.toFixed(2)}: ${text}`);
  }
  return page.evaluate((roots) => roots.map((root) => document.querySelector(root).innerText).join(' ')
    .replace(/\s+/g, ' '), selectors);
}

// Drops files of the disk on the page, as from a file manager.
async function dropFiles(page, ...files) {
  const session = await page.createCDPSession();
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await session.send('Input.dispatchDragEvent', { type, x: 400, y: 400, data: { items: [], files, dragOperationsMask: 1 } });
  await session.detach();
}

// The canvas's place and look, and the room it is fitted into.
function placeOfCanvas(page) {
  return page.evaluate(() => {
    const { left, top, width, height } = document.getElementById('graphics-screen').getBoundingClientRect();
    const room = document.getElementById('screen').getBoundingClientRect();
    return { canvas: [left, top, width, height], room: [room.left, room.top, room.width, room.height],
      look: getComputedStyle(document.getElementById('graphics-screen')).imageRendering };
  });
}

// The largest whole step of 320x240 in the room, centred in it (to the
// layout's 1/64 pixel).
function assertFitted(place) {
  const [left, top, width, height] = place.room;
  const steps = Math.floor(Math.min(width / 320, height / 240));
  const fitted = [left + (width - 320 * steps) / 2, top + (height - 240 * steps) / 2, 320 * steps, 240 * steps];
  assert.ok(place.canvas.every((value, k) => Math.abs(value - fitted[k]) <= 1 / 64),
    `canvas at ${place.canvas}, fitted at ${fitted}`);
}

// The native program in an 80x25 tmux pane, given the same keys (tmux
// send-keys arguments); its screen once the text demonstration has ended
// and the screen stays still.
function nativeTextScreen(...keys) {
  const socket = `ecc16-web-${process.pid}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', socket, ...args], { encoding: 'utf8' });
  tmux('new-session', '-d', '-x', '80', '-y', '25', '-c', nativeBuild,
    `env -u DISPLAY -u WAYLAND_DISPLAY ${path.join(nativeBuild, 'ecc16')}; sleep 60`);
  try {
    const screen = () => {
      const lines = tmux('capture-pane', '-p').split('\n').slice(0, 25).map((line) => line.trimEnd());
      while (lines.length < 25) lines.push('');
      return lines;
    };
    const waitFor = (predicate) => {
      for (const end = Date.now() + LIMIT_MS; Date.now() < end;) {
        if (predicate(screen().join('\n'))) return;
        execFileSync('sleep', ['0.05']);
      }
      throw new Error(`native screen:\n${screen().join('\n')}`);
    };
    waitFor((text) => text.includes('Saisir'));
    const prompt = screen().join('\n');
    for (const key of keys) tmux('send-keys', ...key);
    let last = prompt;
    waitFor((text) => {
      const still = text !== prompt && text === last;
      last = text;
      execFileSync('sleep', ['0.2']);
      return still;
    });
    return screen();
  } finally {
    tmux('kill-server');
  }
}

// The three frames of the native headless run in a folder (the native
// build's by default), as DAC levels.
function nativeFrames(folder = nativeBuild) {
  const states = path.join(scratch, 'states.png');
  execFileSync(path.join(nativeBuild, 'tools/states/ecc16-states'), [states], { cwd: folder });
  const rgb = execFileSync('convert', [states, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 });
  const width = 1936;
  const frames = [];
  for (let frame = 0; frame < 3; frame += 1) {
    const levels = new Uint8Array(320 * 200 * 3);
    for (let y = 0; y < 200; y += 1) {
      const row = Math.ceil((y * 480) / 200);
      for (let x = 0; x < 320; x += 1) {
        const place = (row * width + frame * 648 + x * 2) * 3;
        for (let c = 0; c < 3; c += 1) levels[(y * 320 + x) * 3 + c] = Math.round((rgb[place + c] * 63) / 255);
      }
    }
    frames.push(levels);
  }
  return frames;
}

function differingPixels(a, b) {
  let count = 0;
  for (let k = 0; k < a.length; k += 3)
    if (a[k] !== b[k] || a[k + 1] !== b[k + 1] || a[k + 2] !== b[k + 2]) count += 1;
  return count;
}

test('the whole demonstration in the page, as the native program shows it', async () => {
  const expectedText = nativeTextScreen(['-l', TYPED], ['BSpace', 'BSpace', 'b', 'Enter']);
  const expectedFrames = nativeFrames();
  const { page, errors } = await openPage(`${base}/index.html`);

  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await waitForIdle(page);
  await assertStatus(page, LINE);
  await typeLikeAPerson(page, TYPED);
  await page.keyboard.down('Backspace');
  await page.keyboard.down('Backspace');
  await page.keyboard.up('Backspace');
  await page.keyboard.press('b');
  await pressAndWait(page, 'Enter');
  assert.deepEqual(await textScreen(page), expectedText);

  // The header above the screen leaves the text as large as the whole
  // window made it, 80 columns across 1280 pixels.
  const header = await page.$eval('#intro', (intro) => ({
    text: intro.textContent, explorer: intro.querySelector('a').getAttribute('href'),
    font: getComputedStyle(document.getElementById('text-screen')).fontSize,
  }));
  assert.match(header.text, /code correcteur d'erreurs/);
  assert.match(header.text, /quatre touches/);
  assert.equal(header.explorer, 'explore.html');
  assert.equal(header.font, `${(1280 / 49).toFixed(4)}px`);

  // A click on the screen at a key wait is a key.
  await assertStatus(page, KEY_WAITS[0]);
  await pressAndWait(page, null, () => page.click('#text-screen'));
  // The picture 4:3, enlarged by a whole step of 320x240 (960x720 at
  // 1280x900, as without the header), centred below the header; fitted
  // again when the window changes.
  const place = await placeOfCanvas(page);
  assertFitted(place);
  assert.deepEqual([place.canvas[2], place.canvas[3], place.look], [960, 720, 'pixelated']);
  await page.setViewport({ width: 700, height: 500 });
  await nextFrames(page);
  const smaller = await placeOfCanvas(page);
  assertFitted(smaller);
  assert.ok(smaller.canvas[2] < 960, 'a smaller step');
  await page.setViewport({ width: 1280, height: 900 });
  await nextFrames(page);
  const keyWaitStates = ['original', 'damaged', 'corrected'];
  for (let k = 0; k < 3; k += 1) {
    assert.equal(await page.evaluate(() => ecc16Page.graphics), true);
    const levels = await canvasLevels(page);
    assert.equal(differingPixels(levels, expectedFrames[k]), 0, `the ${keyWaitStates[k]} picture`);
    await assertStatus(page, KEY_WAITS[k + 1]);
    if (k === 1) await page.screenshot({ path: path.join(screenshots, 'page-damaged.png') });
    if (k === 0) {
      // F11 is the browser's full screen, not a key; a key held down, its
      // repeats coming, counts once.
      const waits = await waitForIdle(page);
      // F11 there and back: full screen leaves out the header.
      await page.keyboard.press('F11');
      await nextFrames(page);
      assert.equal(await page.$eval('#intro', (intro) => getComputedStyle(intro).display), 'none');
      await page.keyboard.press('F11');
      await nextFrames(page);
      assert.equal(await page.evaluate(() => ecc16Page.waits), waits, 'F11 is no key');
      await page.keyboard.down('a');
      await page.keyboard.down('a');
      await page.keyboard.down('a');
      await page.waitForFunction((n) => ecc16Page.waitingForInput && ecc16Page.waits > n,
        { timeout: LIMIT_MS, polling: 20 }, waits);
      await page.keyboard.up('a');
      await nextFrames(page);
      assert.equal(await page.evaluate(() => ecc16Page.waits), waits + 1, 'a held key counts once');
    } else if (k === 1) {
      await pressAndWait(page, 'Enter');
    } else {
      await page.click('#graphics-screen');
    }
  }
  // The effects run: the title is the program's name.
  await page.waitForFunction(() => document.getElementById('status').textContent === 'ecc16', { timeout: LIMIT_MS });
  await assertStatus(page, 'ecc16');
  await page.waitForFunction(() => ecc16Page.state === 'ended', { timeout: LIMIT_MS });
  const result = await page.evaluate(() => ({
    status: ecc16Page.status, graphics: ecc16Page.graphics, frames: ecc16Page.frames, keyWaits: ecc16Page.keyWaits,
  }));
  assert.equal(result.status, 0);
  assert.equal(result.graphics, false);
  assert.deepEqual((await textScreen(page)).filter((line) => line !== ''), [], 'text mode clears the screen');
  assert.equal(result.keyWaits.length, 3);
  for (let k = 1; k < result.frames.length; k += 1) {
    assert.ok(result.frames[k][0] >= result.frames[k - 1][0], 'frames in the order of real time');
    assert.ok(result.frames[k][1] >= result.frames[k - 1][1], 'and of modelled time');
  }
  // Frames are shown between the waits: the fades after the first and the
  // last, the flows to the end.
  const framesAfter = (time) => result.frames.filter(([shown]) => shown > time).length;
  assert.ok(framesAfter(result.keyWaits[2]) > 300, 'the fade to black and both flows');
  assert.ok(framesAfter(result.keyWaits[0]) - framesAfter(result.keyWaits[1]) > 20, 'the two fades');
  assert.deepEqual(errors, []);

  // A picture dropped on the page once the run has ended is hubble.pcx in
  // the next run: here splash.pcx, as the native run shows it in its place.
  const splash = fs.readFileSync(path.join(webBuild, 'splash.pcx'));
  await page.evaluate((bytes) => {
    const dropped = new DataTransfer();
    dropped.items.add(new File([new Uint8Array(bytes)], 'mine.pcx'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
  }, Array.from(splash));
  await page.waitForFunction(() => ecc16Page.run === 2 && ecc16Page.state === 'running', { timeout: LIMIT_MS });
  const swapped = fs.mkdtempSync(path.join(scratch, 'swapped-'));
  fs.copyFileSync(path.join(webBuild, 'splash.pcx'), path.join(swapped, 'hubble.pcx'));
  fs.copyFileSync(path.join(webBuild, 'splash.pcx'), path.join(swapped, 'splash.pcx'));
  const swappedFrames = nativeFrames(swapped);
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await pressAndWait(page, 'Space');
  assert.equal(differingPixels(await canvasLevels(page), swappedFrames[0]), 0, 'the dropped picture');
  assert.deepEqual(errors, []);
  await page.close();
});

test('the line holds 197 characters, the rest refused', async () => {
  const line = Array.from({ length: 199 }, (_, k) => String.fromCharCode(0x21 + (k % 94))).join('');
  const expectedText = nativeTextScreen(['-l', line], ['Enter']);
  const { page, errors } = await openPage(`${base}/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await page.keyboard.type(line);
  await pressAndWait(page, 'Enter');
  assert.deepEqual(await textScreen(page), expectedText);
  assert.deepEqual(errors, []);
  await page.close();
});

// Pastes text on the page as a browser does (Ctrl+V); the keys waiting
// for the program right after it.
function paste(page, text) {
  return page.evaluate((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    return ecc16Page.waitingKeys();
  }, text);
}

test('a paste of a megabyte keeps the line and a few keys, the rest dropped at once', async () => {
  const line = Array.from({ length: 1 << 20 }, (_, k) => String.fromCharCode(0x21 + (k % 94))).join('');
  const codes = (text) => [...text].map((character) => character.codePointAt(0));
  // What the native program shows for the line of 199 characters, the
  // last two refused.
  const expectedText = nativeTextScreen(['-l', line.slice(0, 199)], ['Enter']);
  const { page, errors } = await openPage(`${base}/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await waitForIdle(page);
  assert.deepEqual(await paste(page, line), codes(line.slice(0, 197)), 'the line, no more');
  await pressAndWait(page, 'Enter');
  assert.deepEqual(await textScreen(page), expectedText);
  assert.deepEqual(errors, []);
  await page.close();

  // A line end in the paste ends the line; the BIOS's 15 keys are kept
  // after it.
  const again = await openPage(`${base}/index.html`);
  await again.page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  assert.deepEqual(await paste(again.page, `Ab\r\n${line}`), [...codes('Ab'), 0x0d, ...codes(line.slice(0, 15))]);
  assert.deepEqual(again.errors, []);
  await again.page.close();
});

test('a missing picture gives the message and black, and the run goes on', async () => {
  const { page, errors } = await openPage(`${base}/no-hubble/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await pressAndWait(page, 'a');
  const levels = await canvasLevels(page);
  assert.equal(levels.every((level) => level === 0), true, 'the screen is black');
  for (const key of ['a', 'b', 'c']) await page.keyboard.press(key);
  await page.waitForFunction(() => ecc16Page.state === 'ended', { timeout: LIMIT_MS });
  await nextFrames(page);
  assert.equal(await page.evaluate(() => ecc16Page.status), 1);
  assert.deepEqual((await textScreen(page)).filter((line) => line !== ''),
    ['Impossible de charger hubble.pcx: fichier introuvable']);
  assert.match(await page.evaluate(() => ecc16Page.errors), /^Impossible de charger hubble.pcx/);

  // Recommencer, focused at the end, runs the program again from its
  // start, its errors its own; Enter there does it as a click does.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => ecc16Page.run === 2 && ecc16Page.state === 'running', { timeout: LIMIT_MS });
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  assert.deepEqual(await page.evaluate(() => [ecc16Page.errors, ecc16Page.status, ecc16Page.waits,
    document.getElementById('restart').checkVisibility()]), ['', null, 1, false]);
  assert.ok(!(await page.$eval('#text-screen', (screen) => screen.textContent)).includes('Impossible'));
  // The failed fetches of hubble.pcx are the only errors the page meets.
  assert.deepEqual(errors, [`404 ${base}/no-hubble/hubble.pcx`, `404 ${base}/no-hubble/hubble.pcx`]);
  await page.close();
});

test('a picture dropped before the program opens hubble.pcx, or after, and files that are no picture', async () => {
  const [original] = nativeFrames();
  const dropped = fs.mkdtempSync(path.join(scratch, 'dropped-'));
  const mine = path.join(dropped, 'mine.pcx');
  fs.copyFileSync(path.join(webBuild, 'splash.pcx'), mine);
  fs.copyFileSync(path.join(webBuild, 'splash.pcx'), path.join(dropped, 'hubble.pcx'));
  fs.copyFileSync(path.join(webBuild, 'splash.pcx'), path.join(dropped, 'splash.pcx'));
  const [swapped] = nativeFrames(dropped);
  const { page, errors } = await openPage(`${base}/index.html`);
  // The note on the bar, in French then in English.
  const note = () => page.evaluate(() => ['picture', 'picture-en'].map((id) => document.getElementById(id).textContent));
  const noteIs = (french, english) => page.waitForFunction((notes) =>
    ['picture', 'picture-en'].every((id, k) => document.getElementById(id).textContent === notes[k]),
  { timeout: LIMIT_MS }, [french, english]);

  // At the prompt the program has not opened hubble.pcx: the run under way
  // shows the dropped picture.
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await dropFiles(page, mine);
  await page.waitForFunction(() => document.getElementById('picture').textContent !== '', { timeout: LIMIT_MS });
  assert.deepEqual(await note(), ['Image : mine.pcx a la place de hubble.pcx.', 'Picture: mine.pcx in place of hubble.pcx.']);
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await pressAndWait(page, 'Space');
  assert.equal(differingPixels(await canvasLevels(page), swapped), 0, 'the picture dropped at the prompt');
  assert.equal(await page.evaluate(() => ecc16Page.run), 1);

  // A folder, a file too large to be a picture, one gone before it could be
  // read: a message each, and the run goes on.
  const folder = path.join(dropped, 'photos');
  fs.mkdirSync(folder);
  const large = path.join(dropped, 'large.pcx');
  fs.writeFileSync(large, '');
  fs.truncateSync(large, 2200 * 1024 * 1024);
  const cases = [
    [folder, 'photos : un dossier, pas une image PCX.', 'photos: a folder, not a PCX picture.'],
    [large, 'large.pcx : trop grand pour une image PCX de 320x200 (2200 Mo).',
      'large.pcx: too large for a 320x200 PCX picture (2200 MB).'],
  ];
  for (const [file, french, english] of cases) {
    await dropFiles(page, file);
    await noteIs(french, english);
  }
  const gone = path.join(dropped, 'gone.pcx');
  fs.copyFileSync(mine, gone);
  const session = await page.createCDPSession();
  const drag = (type) => session.send('Input.dispatchDragEvent',
    { type, x: 400, y: 400, data: { items: [], files: [gone], dragOperationsMask: 1 } });
  await drag('dragEnter');
  fs.rmSync(gone);
  await drag('drop');
  await session.detach();
  await noteIs('Impossible de lire gone.pcx.', 'gone.pcx cannot be read.');
  assert.deepEqual(await page.evaluate(() => [ecc16Page.run, ecc16Page.state, ecc16Page.waitingForInput]),
    [1, 'running', true]);

  // Once the program has read hubble.pcx, a new run starts at once.
  await dropFiles(page, path.join(webBuild, 'hubble.pcx'));
  await page.waitForFunction(() => ecc16Page.run === 2 && ecc16Page.state === 'running', { timeout: LIMIT_MS });
  assert.deepEqual(await note(), ['Image : hubble.pcx a la place de hubble.pcx.', 'Picture: hubble.pcx in place of hubble.pcx.']);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  assert.equal(await page.evaluate(() => ecc16Page.graphics), false);
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await pressAndWait(page, 'Space');
  assert.equal(differingPixels(await canvasLevels(page), original), 0, 'the picture dropped during the run');
  assert.deepEqual(errors, []);
  await page.close();
});

test('on a phone: the text screen across its width, its keyboard through a hidden input', async () => {
  const expectedText = nativeTextScreen(['-l', 'Aé€bx'], ['BSpace'], ['-l', 'cd'], ['Enter']);
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
  await page.goto(`${base}/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  const width = await page.evaluate(() => [document.getElementById('text-screen').getBoundingClientRect().width,
    document.documentElement.scrollWidth]);
  assert.ok(width[0] > 0.9 * 390 && width[0] <= 390, `the text screen is ${width[0]} px wide`);
  assert.equal(width[1], 390, 'nothing wider than the page');

  const box = await page.$eval('#text-screen', (screen) => {
    const { left, top, width, height } = screen.getBoundingClientRect();
    return { x: left + width / 2, y: top + height / 2 };
  });
  await page.touchscreen.tap(box.x, box.y);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'line-input');
  // What a phone's keyboard sends: text inserted whole, a word an IME
  // composes then commits, Backspace as an input event, a paste, Enter.
  const session = await page.createCDPSession();
  await session.send('Input.insertText', { text: 'Aé€' });
  await session.send('Input.imeSetComposition', { text: 'b', selectionStart: 1, selectionEnd: 1 });
  await session.send('Input.imeSetComposition', { text: 'bx', selectionStart: 2, selectionEnd: 2 });
  await session.send('Input.insertText', { text: 'bx' });
  await session.detach();
  await page.evaluate(() => {
    const input = document.getElementById('line-input');
    input.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }));
    const pasted = new DataTransfer();
    pasted.setData('text/plain', 'cd');
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: pasted, bubbles: true, cancelable: true }));
  });
  await pressAndWait(page, 'Enter');
  assert.deepEqual(await textScreen(page), expectedText);
  assert.deepEqual(errors, []);
  await page.close();
});

// Runs the page below /no-hubble/ to its end (the line Ab, four keys):
// the quickest way there.
async function runToTheEnd(page) {
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await pressAndWait(page, 'a');
  for (const key of ['a', 'b', 'c']) await page.keyboard.press(key);
  await page.waitForFunction(() => ecc16Page.state === 'ended', { timeout: LIMIT_MS });
  await nextFrames(page);
}

test("the page's own words: 16 px or more, light on black, the status in French and English", async () => {
  const { page, errors } = await openPage(`${base}/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await waitForIdle(page);
  const header = await assertReadable(page, '#intro', '#bar');
  await assertStatus(page, LINE);
  // The header says how to see the lines that left the screen, and that a
  // picture can be dropped, in both languages.
  for (const words of [/Molette, glisser ou Page préc\. : revoir les lignes parties/, /the wheel, a swipe or Page Up scrolls back/,
    /Une image PCX 320×200 déposée sur la page remplace hubble\.pcx/, /drop a 320×200 PCX picture on the page/,
    new RegExp(LINE)])
    assert.match(header, words);
  await page.keyboard.type('Ab');
  await pressAndWait(page, 'Enter');
  await assertStatus(page, KEY_WAITS[0]);
  assert.match(await assertReadable(page, '#bar'), /press a key \(1\/4\): the picture/);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the end says in both languages what can be done: run again, drop a picture, scroll back', async () => {
  const { page } = await openPage(`${base}/no-hubble/index.html`);
  await runToTheEnd(page);
  const panel = await assertReadable(page, '#end', '#bar');
  for (const words of ['Fin du programme (code 1).', 'The program has ended (status 1).', 'Recommencer', 'Run again',
    'Déposez une image PCX 320×200 sur la page : elle remplace hubble.pcx.',
    'Drop a 320×200 PCX picture on the page to see it in place of hubble.pcx.',
    'Molette, glisser ou Page préc. : revoir le texte.', 'Wheel, swipe or Page Up: scroll back over the text.'])
    assert.ok(panel.includes(words), `${words} in: ${panel}`);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
  await page.screenshot({ path: path.join(screenshots, 'page-end.png') });
  await page.close();
});

test('keys typed while a new run loads reach it', async () => {
  const expectedText = nativeTextScreen(['-l', 'Ab'], ['Enter']);
  const { page } = await openPage(`${base}/no-hubble/index.html`);
  await runToTheEnd(page);
  // The pictures' answers held until the keys are typed.
  const held = [];
  let holding = true;
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (holding && request.url().endsWith('.pcx')) held.push(request);
    else request.continue();
  });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => ecc16Page.run === 2, { timeout: LIMIT_MS });
  await page.keyboard.type('Ab');
  await page.keyboard.press('Enter');
  assert.deepEqual(await page.evaluate(() => [ecc16Page.state, ecc16Page.waitingKeys()]),
    ['loading', [0x41, 0x62, 0x0d]]);
  holding = false;
  for (const request of held) await request.continue();
  await waitForIdle(page);
  assert.equal(await page.evaluate(() => ecc16Page.step), 'key');
  assert.deepEqual(await textScreen(page), expectedText);
  await page.close();
});

test('the lines that left the text screen: seen again with the wheel, a finger or PageUp, a key back to the live screen', async () => {
  const { page, errors } = await openPage(`${base}/index.html`);
  await page.waitForFunction(() => document.getElementById('text-screen').textContent.includes('Saisir'),
    { timeout: LIMIT_MS });
  await waitForIdle(page);
  const atPrompt = await textScreen(page);
  const promptRow = atPrompt.findIndex((line) => line.startsWith('Saisir'));
  assert.ok(atPrompt[0].startsWith('Voici la matrice'), 'the matrix on top');
  const typed = 'Bonjour, le monde !';
  await page.keyboard.type(typed);
  await pressAndWait(page, 'Enter');
  const live = await textScreen(page);
  assert.ok(!live.some((line) => line.startsWith('Voici')), 'the dumps scroll the matrix off the top');
  const waits = await page.evaluate(() => ecc16Page.waits);
  const bar = () => page.evaluate(() => ['history', 'history-en'].map((id) => document.getElementById(id)?.textContent));
  let rows;  // that left the screen, as the bar says
  // The first screen of the run, as it showed before the line was typed,
  // the line after the prompt.
  const assertAtTheTop = async (how) => {
    await nextFrames(page);
    const shown = await textScreen(page);
    assert.deepEqual(shown.slice(0, promptRow), atPrompt.slice(0, promptRow), how);
    assert.equal(shown[promptRow], `${atPrompt[promptRow]}${typed}`, how);
    assert.deepEqual(await bar(), [`Historique : lignes 1 à 25 sur ${rows + 25} ; une touche revient à l'écran.`,
      `History: lines 1 to 25 of ${rows + 25}; a key returns to the live screen.`], how);
  };
  const assertLive = async (how) => {
    await nextFrames(page);
    assert.deepEqual(await textScreen(page), live, how);
    assert.equal(await page.$eval('#text-screen', (screen) => screen.querySelectorAll('.cursor').length), 1, how);
  };
  const box = await page.$eval('#text-screen', (screen) => {
    const { left, top, width, height } = screen.getBoundingClientRect();
    return { x: left + width / 2, y: top + height / 2, row: height / 25 };
  });

  await page.mouse.move(box.x, box.y);
  await page.mouse.wheel({ deltaY: -box.row * 3 });
  await nextFrames(page);
  assert.deepEqual((await textScreen(page)).slice(3), live.slice(0, 22), 'three rows up');
  await page.mouse.wheel({ deltaY: box.row * 3 });
  await assertLive('three rows down');
  [rows] = ((await bar())[0] || '').match(/\d+/).map(Number);
  assert.deepEqual(await bar(), [`Molette, glisser ou Page préc. : revoir les ${rows} lignes parties en haut.`,
    `Wheel, swipe or Page Up: scroll back over the ${rows} lines that left the top.`]);
  await page.mouse.wheel({ deltaY: -box.row * 1000 });
  await assertAtTheTop('the wheel, no further than the first row');
  await page.mouse.wheel({ deltaY: box.row * 1000 });
  await assertLive('the wheel back down');
  await page.keyboard.press('PageUp');
  await assertAtTheTop('PageUp');
  await page.keyboard.press('PageDown');
  await assertLive('PageDown');
  await page.keyboard.press('PageUp');
  await page.keyboard.press('x');
  await assertLive('a key');
  // A finger drawn down the screen.
  const session = await page.createCDPSession();
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: true });
  const touch = (type, y) => session.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: box.x, y }] });
  await touch('touchStart', box.y - 200);
  for (let y = box.y - 200; y <= box.y + 200; y += 20) await touch('touchMove', y);
  await touch('touchEnd');
  await assertAtTheTop('a finger');
  await session.send('Emulation.setTouchEmulationEnabled', { enabled: false });
  await session.detach();
  await page.click('#text-screen');
  await assertLive('a click');
  // None of it reached the program, which still waits for its first key.
  assert.deepEqual(await page.evaluate(() => [ecc16Page.waits, ecc16Page.graphics]), [waits, false]);
  await assertStatus(page, KEY_WAITS[0]);
  await page.keyboard.press('PageUp');
  await page.screenshot({ path: path.join(screenshots, 'page-history.png') });
  await page.keyboard.press('Escape');
  await pressAndWait(page, 'Space');
  assert.equal(await page.evaluate(() => ecc16Page.graphics), true);
  assert.deepEqual(errors, []);
  await page.close();
});
