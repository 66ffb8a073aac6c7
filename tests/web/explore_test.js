// The explorer's page (explore.html) in Debian's Chromium, driven by
// puppeteer-core, served from 127.0.0.1 by the test itself, used as a
// person uses it: text typed, noise chosen, numbers typed, bits clicked or
// flipped from the keyboard. Its rows, read through the DOM contract
// (tr[data-index], button[data-bit] with aria-pressed, data-sent,
// data-received, data-decoded, data-syndrome, data-outcome), are held
// against `ecc16-explain --tsv -` of the native build for the same input,
// and against the decoder's published answers for three flipped bits.
// Then its layout on a phone and a projector, and its links.
//
//   ECC16_WEB_BUILD=PAGE_DIR ECC16_NATIVE_BUILD=DIR node --test tests/web/
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { serve, launchChromium } = require('./page_server.js');

const webBuild = path.resolve(process.env.ECC16_WEB_BUILD || 'build-web/page');
// Screenshots go beside the page's folder, which is served whole.
const screenshots = path.dirname(webBuild);
const nativeBuild = path.resolve(process.env.ECC16_NATIVE_BUILD || 'build');
const LIMIT_MS = 30000;

let server;
let browser;
let base;

before(async () => {
  server = await serve(webBuild);
  base = `http://127.0.0.1:${server.address().port}`;
  browser = await launchChromium({ args: ['--no-sandbox'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openExplorer(viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') errors.push(`console: ${message.text()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()} ${response.url()}`);
  });
  await page.goto(`${base}/explore.html`);
  await page.waitForFunction(() => window.ecc16Explorer && window.ecc16Explorer.ready, { timeout: LIMIT_MS });
  return { page, errors };
}

// The rows as the DOM contract gives them, and what the test derives from
// them: the bits flipped (aria-pressed) and the character (the sent word's
// data byte).
function pageRows(page) {
  return page.$$eval('#explore-table tbody tr', (rows) => rows.map((row) => {
    const value = (name) => {
      const cells = row.querySelectorAll(`td[data-${name}]`);
      return cells.length === 1 ? cells[0].getAttribute(`data-${name}`) : `${cells.length} cells`;
    };
    const buttons = [...row.querySelectorAll('button[data-bit]')];
    let flipped = 0;
    let shown = 0;
    for (const button of buttons) {
      const bit = Number(button.dataset.bit);
      if (button.getAttribute('aria-pressed') === 'true') flipped |= 1 << bit;
      if (button.textContent === '1') shown |= 1 << bit;
    }
    return {
      index: row.dataset.index,
      sent: value('sent'),
      received: value('received'),
      syndrome: value('syndrome'),
      decoded: value('decoded'),
      outcome: value('outcome'),
      flipped,
      shown,
      bits: buttons.map((button) => button.dataset.bit).join(','),
      pressed: buttons.map((button) => button.getAttribute('aria-pressed')).filter((state) => state !== 'true' && state !== 'false').length,
    };
  }));
}

// The same rows from the terminal tool.
function toolRows(...args) {
  const tsv = execFileSync(path.join(nativeBuild, 'ecc16-explain'), ['--tsv', '-', ...args], { encoding: 'utf8' });
  const [header, ...lines] = tsv.trimEnd().split('\n');
  assert.equal(header, 'index\tchar\tsent\treceived\tflipped\tsyndrome\tpattern\tdecoded\toutcome'
    + '\tnearest_distance\tnearest_count\tdifference\tdifference_weight');
  return lines.map((line) => line.split('\t'));
}

const BITS_IN_ORDER = Array.from({ length: 16 }, (_, k) => String(15 - k)).join(',');

async function assertSameRows(page, ...args) {
  const rows = await pageRows(page);
  const expected = toolRows(...args);
  assert.equal(rows.length, expected.length, `rows for ${args.join(' ')}`);
  rows.forEach((row, k) => {
    const [index, char, sent, received, flipped, syndrome, , decoded, outcome] = expected[k];
    const what = `row ${k} for ${args.join(' ')}`;
    assert.equal(row.bits, BITS_IN_ORDER, `${what}: the received bits 15 to 0, as buttons`);
    assert.equal(row.pressed, 0, `${what}: aria-pressed is true or false`);
    assert.deepEqual(
      [row.index, (parseInt(row.sent, 16) & 0xff).toString(16).padStart(2, '0'), row.sent, row.received,
        row.flipped.toString(16).padStart(4, '0'), row.syndrome, row.decoded, row.outcome],
      [index, char, sent, received, flipped, syndrome, decoded, outcome], what);
    assert.equal(row.shown.toString(16).padStart(4, '0'), row.received, `${what}: the buttons show the received bits`);
  });
  return rows;
}

// Types into a field as a person does: select what is there, type over it.
async function fill(page, selector, text) {
  await page.click(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(text);
}

async function clickBit(page, index, bit) {
  await page.click(`#explore-table tr[data-index="${index}"] button[data-bit="${bit}"]`);
}

test('the rows of the page are those of ecc16-explain for the same input', async () => {
  const { page, errors } = await openExplorer();
  // As it opens: "Bonjour", 2 bits flipped in every codeword, seed 1.
  assert.deepEqual(await page.evaluate(() => ['text', 'noise', 'flips', 'p', 'seed']
    .map((name) => document.getElementById(`explore-${name}`).value)), ['Bonjour', 'flips', '2', '0.1', '1']);
  let rows = await assertSameRows(page, '--noise', 'flips', '--flips', '2', '--seed', '1', 'Bonjour');
  assert.ok(rows.every((row) => row.outcome === 'corrected'), 'two flips are always corrected');

  const text = 'Hé, l\'été à 3 flips!';
  await fill(page, '#explore-text', text);
  await fill(page, '#explore-flips', '3');
  await fill(page, '#explore-seed', '5');
  await assertSameRows(page, '--noise', 'flips', '--flips', '3', '--seed', '5', '--', text);
  // Send again: the next seed.
  await page.click('#explore-send');
  assert.equal(await page.$eval('#explore-seed', (input) => input.value), '6');
  await assertSameRows(page, '--flips', '3', '--seed', '6', '--', text);

  await page.select('#explore-noise', 'bsc');
  await fill(page, '#explore-p', '0.25');
  await fill(page, '#explore-seed', '4294967295');
  await assertSameRows(page, '--noise', 'bsc', '--p', '0.25', '--seed', '4294967295', '--', text);

  await page.select('#explore-noise', 'program');
  rows = await assertSameRows(page, '--noise', 'program', '--', text);
  assert.ok(rows.every((row) => row.outcome === 'corrected' || row.outcome === 'clean'));

  // Flips by hand on top of the noise: a bit clicked twice is flipped back.
  await page.select('#explore-noise', 'none');
  await clickBit(page, 0, 15);
  await clickBit(page, 0, 3);
  await clickBit(page, 2, 0);
  await clickBit(page, 2, 0);
  await clickBit(page, 4, 9);
  rows = await assertSameRows(page, '--noise', 'none', '--flip', '0:15,0:3,4:9', '--', text);
  assert.equal(rows[0].flipped, 0x8008);
  // The flips stay when the noise changes, and those beyond a shorter text go.
  await page.select('#explore-noise', 'flips');
  await assertSameRows(page, '--flips', '3', '--seed', '4294967295', '--flip', '0:15,0:3,4:9', '--', text);
  await fill(page, '#explore-text', 'Hé');
  await assertSameRows(page, '--flips', '3', '--seed', '4294967295', '--flip', '0:15,0:3', 'Hé');
  assert.deepEqual(errors, []);
  await page.close();
});

// Part of the decoder's published cases: A (D241h) with its three lowest
// bits flipped is detected and left as D246h; with parity bits 0 to 2
// flipped it is turned into C540h, the codeword of @. And a screenshot of
// the page with a word of each.
test('three flips: detected or turned into another codeword', async () => {
  const { page, errors } = await openExplorer();
  await fill(page, '#explore-text', 'AA');
  await page.select('#explore-noise', 'none');
  for (const bit of [0, 1, 2]) await clickBit(page, 0, bit);
  for (const bit of [8, 9, 10]) await clickBit(page, 1, bit);
  const rows = await pageRows(page);
  assert.deepEqual(rows.map((row) => [row.received, row.syndrome, row.decoded, row.outcome]),
    [['d246', '65', 'd246', 'detected'], ['d541', '07', 'c540', 'miscorrected']]);
  assert.equal(await page.$eval('tr[data-index="0"] td.pattern', (cell) => cell.textContent), 'none: left as received');
  assert.match(await page.$eval('#explore-summary', (summary) => summary.textContent),
    /Bits flipped: 6\. Words: 0 clean, 0 corrected, 1 detected, 1 miscorrected, 0 undetected\. Characters: 0 right, 2 wrong\./);
  // The flips by hand undone at once.
  await page.click('#explore-clear');
  assert.ok((await pageRows(page)).every((row) => row.outcome === 'clean'));
  assert.equal(await page.$eval('#explore-clear', (button) => button.disabled), true);
  assert.deepEqual(errors, []);
  await page.close();
});

// The picture for the docs: "Bonjour" as the page opens, two flips a word,
// and a third flipped by hand in two of them: one detected, one
// miscorrected.
test('the picture of a word detected and one miscorrected', async () => {
  const { page, errors } = await openExplorer();
  const outcomeOf = (index) => page.$eval(`tr[data-index="${index}"] td[data-outcome]`, (cell) => cell.dataset.outcome);
  const thirdFlip = async (index, wanted) => {
    for (let bit = 0; bit < 16; bit += 1) {
      const pressed = await page.$eval(`tr[data-index="${index}"] button[data-bit="${bit}"]`,
        (button) => button.getAttribute('aria-pressed'));
      if (pressed === 'true') continue;
      await clickBit(page, index, bit);
      if (await outcomeOf(index) === wanted) return;
      await clickBit(page, index, bit);
    }
    assert.fail(`no third flip of row ${index} is ${wanted}`);
  };
  await thirdFlip(1, 'detected');
  await thirdFlip(4, 'miscorrected');
  await page.hover('#explore-table tr[data-index="4"] td[data-outcome]');
  await page.screenshot({ path: path.join(screenshots, 'explore-page.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await page.close();
});

test('the keyboard reaches every control and flips bits', async () => {
  const { page, errors } = await openExplorer();
  await page.focus('#explore-text');
  // Tab from the text: the noise, N, the seed (p is for bsc alone), send,
  // then the table's bits, one Tab stop.
  const visited = [];
  for (let k = 0; k < 6; k += 1) {
    await page.keyboard.press('Tab');
    visited.push(await page.evaluate(() => {
      const active = document.activeElement;
      return active.dataset.bit !== undefined ? `bit ${active.closest('tr').dataset.index}:${active.dataset.bit}` : active.id;
    }));
  }
  assert.deepEqual(visited.slice(0, 5), ['explore-noise', 'explore-flips', 'explore-seed', 'explore-send', 'bit 0:15']);
  assert.ok(!visited[5].startsWith('bit'), `one Tab stop for the bits, then ${visited[5]}`);
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  for (const key of ['ArrowRight', 'ArrowRight', 'ArrowDown']) await page.keyboard.press(key);
  const focused = () => page.evaluate(() => {
    const active = document.activeElement;
    return [active.closest('tr').dataset.index, active.dataset.bit, active.getAttribute('aria-pressed')];
  });
  const before = await focused();
  assert.deepEqual(before.slice(0, 2), ['1', '13']);
  await page.keyboard.press('Space');
  const flippedOnce = await focused();
  assert.deepEqual(flippedOnce.slice(0, 2), ['1', '13'], 'the focus stays on the bit flipped');
  assert.notEqual(flippedOnce[2], before[2]);
  await page.keyboard.press('Enter');
  assert.deepEqual(await focused(), before, 'flipped back');
  await page.keyboard.press('End');
  await page.keyboard.press('ArrowUp');
  assert.deepEqual((await focused()).slice(0, 2), ['0', '0']);
  // The row in focus marks the generator rows its byte adds: B is 42h, d6
  // and d1.
  assert.deepEqual(await page.$$eval('#explore-generator tr.marked', (rows) => rows.map((row) => row.dataset.bit)),
    ['6', '1']);

  // Enter in the text sends no form; a character the line does not take is
  // refused with a message, and the table stays.
  await page.focus('#explore-text');
  await page.keyboard.press('End');
  await page.keyboard.press('Enter');
  await page.keyboard.type('€');
  assert.match(await page.$eval('#explore-message', (message) => message.textContent), /'€' is not a character/);
  assert.equal(await page.$eval('#explore-text', (input) => input.getAttribute('aria-invalid')), 'true');
  assert.equal((await pageRows(page)).length, 7);
  await page.keyboard.press('Backspace');
  assert.equal(await page.$eval('#explore-message', (message) => message.textContent), '');
  assert.equal(await page.$eval('#explore-text', (input) => input.hasAttribute('aria-invalid')), false);
  await fill(page, '#explore-flips', '17');
  assert.match(await page.$eval('#explore-message', (message) => message.textContent), /'17' is not a number of bits/);
  assert.equal(page.url(), `${base}/explore.html`);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a phone, a projector, and the links between the two pages', async () => {
  for (const viewport of [{ width: 390, height: 844, isMobile: true, hasTouch: true }, { width: 1024, height: 768 },
    { width: 1920, height: 1080 }]) {
    const { page, errors } = await openExplorer(viewport);
    await fill(page, '#explore-text', '\u00a0\u00a0 Bonjour, le monde!');  // FFh: all eight generator rows
    const layout = await page.evaluate(() => {
      const sizes = [...document.querySelectorAll('button[data-bit]')].map((button) => button.getBoundingClientRect());
      return {
        width: document.documentElement.scrollWidth,
        rootFont: parseFloat(getComputedStyle(document.documentElement).fontSize),
        smallest: [Math.min(...sizes.map((box) => box.width)), Math.min(...sizes.map((box) => box.height))],
        rightmost: Math.max(...sizes.map((box) => box.right)),
      };
    });
    const what = `${viewport.width}x${viewport.height}`;
    assert.ok(layout.width <= viewport.width, `${what}: no sideways scrolling (${layout.width})`);
    assert.ok(layout.rightmost <= viewport.width, `${what}: every bit on the screen`);
    assert.ok(layout.smallest[0] >= 18 && layout.smallest[1] >= 24, `${what}: bits of ${layout.smallest} px`);
    assert.ok(layout.rootFont >= (viewport.width >= 1920 ? 24 : 16), `${what}: text of ${layout.rootFont} px`);
    if (viewport.hasTouch) {
      await page.tap('#explore-table tr[data-index="3"] button[data-bit="5"]');
      assert.equal(await page.$eval('tr[data-index="3"] button[data-bit="5"]', (button) => button.getAttribute('aria-pressed')),
        'true');
      await page.screenshot({ path: path.join(screenshots, 'explore-phone.png') });
    }
    assert.deepEqual(errors, []);
    await page.close();
  }
  const { page, errors } = await openExplorer();
  await Promise.all([page.waitForNavigation(), page.click('a[href="index.html"]')]);
  assert.equal(page.url(), `${base}/index.html`);
  await Promise.all([page.waitForNavigation(), page.click('a[href="explore.html"]')]);
  assert.equal(page.url(), `${base}/explore.html`);
  await page.waitForFunction(() => window.ecc16Explorer && window.ecc16Explorer.ready, { timeout: LIMIT_MS });
  assert.deepEqual(errors, []);
  await page.close();
});

// What a hostile user pastes or types: a text of any length refused by the
// model's own message before it reaches the module (no abort, no hang, and
// the page works on), a NUL and a lone surrogate named, never cut or read
// as another character; the number fields quoted as typed; and "Send
// again" on a seed the model refuses leaves it, with the message.
test('a text too long, a NUL, a lone surrogate and bad numbers are refused by name', async () => {
  const { page, errors } = await openExplorer();
  const setText = (text) => page.evaluate((value) => {
    const input = document.getElementById('explore-text');
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  const shown = () => page.evaluate(() => [document.getElementById('explore-message').textContent,
    document.querySelectorAll('#explore-table tbody tr').length]);
  for (const length of [198, 1310624, 1310630, 8000000]) {
    await page.evaluate((count) => {
      const input = document.getElementById('explore-text');
      input.value = 'a'.repeat(count);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }, length);
    assert.deepEqual(await shown(), [`the text has ${length} characters; the demonstration's line takes 197 at most`, 7],
      `${length} characters: refused, the table as it was`);
  }
  for (const [text, said] of [['A\u0000B', 'character 1 is NUL (U+0000), which the explorer does not take'],
    ['AB\ud800B', 'character 2 is a lone surrogate (U+D800), half of a pair: no character'],
    ['\udfff', 'character 0 is a lone surrogate (U+DFFF), half of a pair: no character'],
    ['A\ud83d\ude00', "'\u{1f600}' is not a character the demonstration's line takes (code page 437)"],
    ['', 'the text is empty: give 1 to 197 characters']]) {
    await setText(text);
    assert.deepEqual(await shown(), [said, 7], JSON.stringify(text));
  }
  await setText('\u00e9t\u00e9');
  assert.deepEqual(await shown(), ['', 3], 'the page works on');
  await assertSameRows(page, '--', '\u00e9t\u00e9');

  for (const [selector, typedText, said] of [['#explore-flips', '1e', "'1e' is not a number of bits from 0 to 16"],
    ['#explore-flips', '-', "'-' is not a number of bits from 0 to 16"],
    ['#explore-seed', 'abc', "'abc' is not a seed from 0 to 4294967295"],
    ['#explore-seed', ' 5', "' 5' is not a seed from 0 to 4294967295"]]) {
    await fill(page, selector, typedText);
    assert.equal((await shown())[0], said, `${selector} ${typedText}`);
    await fill(page, selector, '2');
  }
  await page.select('#explore-noise', 'bsc');
  for (const [typedText, said] of [['0x1p-4', "'0x1p-4' is not a probability from 0 to 1"],
    ['1e', "'1e' is not a probability from 0 to 1"]]) {
    await fill(page, '#explore-p', typedText);
    assert.equal((await shown())[0], said);
  }
  await fill(page, '#explore-p', '0.1');
  for (const seed of ['1e3', 'abc']) {
    await fill(page, '#explore-seed', seed);
    await page.click('#explore-send');
    assert.equal(await page.$eval('#explore-seed', (input) => input.value), seed, 'a refused seed stays as typed');
    assert.equal((await shown())[0], `'${seed}' is not a seed from 0 to 4294967295`);
  }
  await fill(page, '#explore-seed', '4294967295');
  await page.click('#explore-send');
  assert.equal(await page.$eval('#explore-seed', (input) => input.value), '0', 'after the last seed, 0');
  await assertSameRows(page, '--p', '0.1', '--seed', '0', '--', '\u00e9t\u00e9');
  assert.deepEqual(errors, []);
  await page.close();
});
