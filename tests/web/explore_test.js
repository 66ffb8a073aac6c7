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

async function openExplorer(viewport = { width: 1280, height: 800 }, fragment = '') {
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
  await page.goto(`${base}/explore.html${fragment}`);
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
  // The flips stay when the noise changes; an edit of the text undoes them
  // (a new text does not inherit them), and the page says so.
  await page.select('#explore-noise', 'flips');
  await assertSameRows(page, '--flips', '3', '--seed', '4294967295', '--flip', '0:15,0:3,4:9', '--', text);
  await page.focus('#explore-text');
  await page.keyboard.press('End');
  await page.keyboard.press('Backspace');
  assert.equal(await page.$eval('#explore-hand-note', (note) => note.textContent),
    'The text changed: its 3 flips by hand were undone.');
  await assertSameRows(page, '--flips', '3', '--seed', '4294967295', '--', text.slice(0, -1));
  await fill(page, '#explore-text', 'Hé');
  await assertSameRows(page, '--flips', '3', '--seed', '4294967295', 'Hé');
  assert.equal(await page.$eval('#explore-clear', (button) => button.disabled), true);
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
  await page.click('#explore-table tr[data-index="4"] td[data-outcome]');
  await page.screenshot({ path: path.join(screenshots, 'explore-page.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await page.close();
});

test('the keyboard reaches every control and flips bits', async () => {
  const { page, errors } = await openExplorer();
  await page.focus('#explore-text');
  // Tab from the text: the noise, N, the seed (p is for bsc alone), send,
  // predict mode, the two folds, then the table's bits, one Tab stop.
  const visited = [];
  for (let k = 0; k < 9; k += 1) {
    await page.keyboard.press('Tab');
    visited.push(await page.evaluate(() => {
      const active = document.activeElement;
      if (active.dataset.bit !== undefined) return `bit ${active.closest('tr').dataset.index}:${active.dataset.bit}`;
      return active.id || `${active.tagName.toLowerCase()} of ${active.parentElement.id}`;
    }));
  }
  assert.deepEqual(visited.slice(0, 8), ['explore-noise', 'explore-flips', 'explore-seed', 'explore-send', 'explore-predict',
    'explore-code-summary', 'summary of explore-matrices', 'bit 0:15']);
  assert.ok(!visited[8].startsWith('bit'), `one Tab stop for the bits, then ${visited[8]}`);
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
  assert.match(await page.$eval('#explore-message', (message) => message.textContent), /^'€' \(U\+20AC, character 7\) is not a character/);
  assert.equal(await page.$eval('#explore-text', (input) => input.getAttribute('aria-invalid')), 'true');
  assert.equal((await pageRows(page)).length, 7);
  await page.keyboard.press('Backspace');
  assert.equal(await page.$eval('#explore-message', (message) => message.textContent), '');
  assert.equal(await page.$eval('#explore-text', (input) => input.hasAttribute('aria-invalid')), false);
  await fill(page, '#explore-flips', '17');
  assert.match(await page.$eval('#explore-message', (message) => message.textContent), /'17' is not a number of bits/);
  // No form sent (no query, no other page): the fields live in the fragment.
  assert.equal(page.url().split('#')[0], `${base}/explore.html`);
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
  assert.equal(page.url().split('#')[0], `${base}/explore.html`);
  await page.waitForFunction(() => window.ecc16Explorer && window.ecc16Explorer.ready, { timeout: LIMIT_MS });
  assert.deepEqual(errors, []);
  await page.close();
});

// What a hostile user pastes or types: a text of any length refused by the
// model's own message before it reaches the module (no abort, no hang, and
// the page works on), a NUL and a lone surrogate named, never cut or read
// as another character; the number fields quoted as typed, the controls
// written out as every diagnostic writes them; and "Send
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
  for (const length of [198, 1310624, 1310630, 8000000, 50000000]) {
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
    ['A\ud83d\ude00', "'\u{1f600}' (U+1F600, character 1) is not a character the demonstration's line takes (code page 437)"],
    ['A\u009b2J', "'\\xc2\\x9b' (U+009B, character 1) is not a character the demonstration's line takes (code page 437)"],
    ['\u0301', "'\u0301' (U+0301, character 0) is not a character the demonstration's line takes (code page 437)"],
    ['\ufeffAb', "'\ufeff' (U+FEFF, character 0) is not a character the demonstration's line takes (code page 437)"],
    ['Ab\ufffd', "'\ufffd' (U+FFFD, character 2) is not a character the demonstration's line takes (code page 437)"],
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
    ['#explore-seed', ' 5', "' 5' is not a seed from 0 to 4294967295"],
    ['#explore-seed', '\u001b5\u0085', "'\\x1b5\\xc2\\x85' is not a seed from 0 to 4294967295"]]) {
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
  for (const seed of ['1.5', 'abc']) {
    await fill(page, '#explore-seed', seed);
    await page.click('#explore-send');
    assert.equal(await page.$eval('#explore-seed', (input) => input.value), seed, 'a refused seed stays as typed');
    assert.equal((await shown())[0], `'${seed}' is not a seed from 0 to 4294967295`);
  }
  // 1e3 is 1000 here as in every tool: the next seed is 1001.
  await fill(page, '#explore-seed', '1e3');
  await page.click('#explore-send');
  assert.equal(await page.$eval('#explore-seed', (input) => input.value), '1001');
  await fill(page, '#explore-seed', '4294967295');
  await page.click('#explore-send');
  assert.equal(await page.$eval('#explore-seed', (input) => input.value), '0', 'after the last seed, 0');
  await assertSameRows(page, '--p', '0.1', '--seed', '0', '--', '\u00e9t\u00e9');
  assert.deepEqual(errors, []);
  await page.close();
});

// A word of each outcome, by hand, as a link: A five times, no noise; one
// flip, three (detected), three (miscorrected), and the codeword of 01h
// (bits 12, 10, 9, 8, 0) added.
const EVERY_OUTCOME = '#text=AAAAA&noise=none&n=2&p=0.1&seed=1&flips=1:4,2:0,2:1,2:2,3:8,3:9,3:10,4:0,4:8,4:9,4:10,4:12';

// A new page opened at a link.
const openLink = (fragment, viewport = undefined) => openExplorer(viewport, fragment);

// The rows of the command the page shows under its table, run as shown.
function commandRows(page) {
  return page.$eval('#explore-command', (code) => code.textContent).then((shown) => {
    assert.match(shown, /^ecc16-explain /);
    const tsv = execFileSync('/bin/sh', ['-c', `cd "$1" && ./ecc16-explain --tsv - ${shown.slice(14)}`, 'sh', nativeBuild],
      { encoding: 'utf8' });
    return tsv.trimEnd().split('\n').slice(1).map((line) => line.split('\t'));
  });
}

test('the code\'s card is the tool\'s, and a row\'s syndrome is worked out', async () => {
  const { page, errors } = await openLink(EVERY_OUTCOME);
  assert.match(await page.$eval('#explore-code summary', (summary) => summary.textContent),
    /^The code: \(n, k, d\) = \(16, 8, 5\), t = 2, rate 8\/16 = 1\/2: /);
  await page.click('#explore-code summary');
  const card = await page.$$eval('#explore-code table', (tables) => tables.map((table) => [...table.querySelectorAll('tbody tr')]
    .map((tr) => [...tr.children].map((cell) => cell.textContent))));
  const tool = execFileSync(path.join(nativeBuild, 'ecc16-explain'), ['--card', '--tsv', '-'], { encoding: 'utf8' })
    .trimEnd().split('\n').slice(1).map((line) => line.split('\t'));
  assert.deepEqual(card[2], tool, 'every error weight, as ecc16-explain --card --tsv - counts it');
  assert.deepEqual(card[0], [['0', '1'], ['5', '24'], ['6', '44'], ['7', '40'], ['8', '45'], ['9', '40'], ['10', '28'],
    ['11', '24'], ['12', '10']]);
  const text = execFileSync(path.join(nativeBuild, 'ecc16-explain'), ['--card'], { encoding: 'utf8' });
  for (const [weight, syndromes, held] of card[1]) {
    assert.match(text, new RegExp(`\\n +${weight} +${syndromes} +${held.replace(': detected', '')}`), `leaders of weight ${weight}`);
  }
  await page.screenshot({ path: path.join(screenshots, 'explore-card.png') });
  assert.equal(page.url().split('#')[1].includes('code=open'), true, 'the card open, in the link');

  // Row 3, miscorrected: its worked syndrome against ecc16-explain --why 3.
  await page.click('#explore-table tr[data-index="3"] td.sent');
  const worked = await page.$eval('#explore-why', (section) => ({
    title: section.querySelector('h2').textContent,
    columns: [...section.querySelectorAll('tr')].map((tr) => [...tr.children].map((cell) => cell.textContent)),
    text: section.textContent.replaceAll('\u00a0', ' '),
  }));
  const shown = await page.$eval('#explore-command', (code) => code.textContent);
  const why = execFileSync('/bin/sh', ['-c', `cd "$1" && ./ecc16-explain --why 3 ${shown.slice(14)}`, 'sh', nativeBuild],
    { encoding: 'utf8' });
  const toolColumns = [...why.matchAll(/^ {4}bit +(\d+) {2}([01]{8})$/gm)].map((match) => [`bit ${match[1]}`, match[2]]);
  assert.deepEqual(worked.columns.slice(0, -1), toolColumns);
  assert.deepEqual(toolColumns.map(([bit]) => bit), ['bit 10', 'bit 9', 'bit 8']);
  assert.deepEqual(worked.columns.at(-1), ['XOR', '00000111 = 07']);
  assert.equal(worked.title, 'Why row 3, A (miscorrected): the syndrome worked out');
  assert.match(worked.text, /is 07: the same, for H·r = H·c ⊕ H·e = H·e/);
  assert.match(worked.text, /the error 1001, so d541 XOR 1001 = c540, another codeword than the one sent\./);
  assert.match(await page.$eval('tr[data-index="3"] td[data-outcome]', (cell) => cell.textContent),
    /chose c540: 2 from what was received, the word sent 3; sent XOR decoded 1701, a codeword of weight 5 = d0/);
  assert.match(await page.$eval('tr[data-index="4"] td[data-outcome]', (cell) => cell.textContent),
    /the flips 1701: a codeword of weight 5 = d0/);
  // From the keyboard: the focus on a bit of row 2 works out row 2.
  await page.focus('#explore-table tr[data-index="0"] button[data-bit="15"]');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.match(await page.$eval('#explore-why h2', (title) => title.textContent), /^Why row 2, A \(detected\)/);
  assert.match(await page.$eval('#explore-why', (section) => section.textContent), /No entry of the table holds 65/);
  await page.setViewport({ width: 1920, height: 1080 });
  await (await page.$('#explore-lesson')).screenshot({ path: path.join(screenshots, 'explore-why.png') });
  assert.deepEqual(errors, []);
  await page.close();
});

test('predict mode: a wrong guess and a right one, the score, and flips by hand meanwhile', async () => {
  const { page, errors } = await openLink(EVERY_OUTCOME);
  await page.click('#explore-predict');
  const hidden = await page.$$eval('#explore-table tbody tr', (rows) => rows.map((row) => [
    row.querySelectorAll('td[data-outcome], td[data-syndrome], td[data-decoded]').length,
    row.querySelectorAll('button[data-guess]').length, row.querySelectorAll('.decoded-bits').length]));
  assert.deepEqual(hidden, Array(5).fill([0, 5, 0]), 'no syndrome, decoded word or outcome before a guess');
  assert.equal(await page.$eval('#explore-score', (score) => score.textContent), 'Predictions: none yet. Pick an outcome for a row.');
  await page.click('tr[data-index="2"] button[data-guess="corrected"]');
  assert.deepEqual(await page.$eval('tr[data-index="2"] td[data-outcome]', (cell) => [cell.dataset.outcome,
    cell.querySelector('.verdict').dataset.verdict, cell.querySelector('.verdict').textContent]),
  ['detected', 'wrong', 'wrong: you said corrected']);
  await page.click('tr[data-index="3"] button[data-guess="miscorrected"]');
  assert.equal(await page.$eval('tr[data-index="3"] .verdict', (verdict) => verdict.dataset.verdict), 'right');
  assert.equal(await page.$eval('#explore-score', (score) => score.textContent), 'Predictions: 1 right of 2.');
  assert.match(page.url(), /predict=1/);
  await page.screenshot({ path: path.join(screenshots, 'explore-predict.png') });
  // A flip by hand on an opened row makes a new word to predict; the rest
  // stay open; the rows are still the tool's.
  await clickBit(page, 3, 10);
  assert.equal(await page.$$eval('tr[data-index="3"] button[data-guess]', (buttons) => buttons.length), 5);
  assert.equal(await page.$$eval('tr[data-index="2"] td[data-outcome]', (cells) => cells.length), 1);
  await page.click('tr[data-index="3"] button[data-guess="corrected"]');
  assert.equal(await page.$eval('tr[data-index="3"] .verdict', (verdict) => verdict.dataset.verdict), 'right');
  assert.equal(await page.$eval('#explore-score', (score) => score.textContent), 'Predictions: 2 right of 3.');
  // A new seed keeps working: noise of two flips, its rows to predict anew.
  await page.select('#explore-noise', 'flips');
  await page.click('#explore-send');
  assert.equal(await page.$eval('#explore-seed', (input) => input.value), '2');
  for (let index = 0; index < 5; index += 1) await page.click(`tr[data-index="${index}"] button[data-guess="detected"]`);
  const expected = await commandRows(page);
  assert.deepEqual(await page.$$eval('td[data-outcome]', (cells) => cells.map((cell) => cell.dataset.outcome)),
    expected.map((row) => row[8]));
  assert.deepEqual(errors, []);
  await page.close();
});

test('a link opens the same rows, and its command gives them', async () => {
  let { page, errors } = await openExplorer();
  await fill(page, '#explore-text', 'Le lien, l\'été');
  await page.select('#explore-noise', 'bsc');
  await fill(page, '#explore-p', '0.15');
  await fill(page, '#explore-seed', '42');
  await clickBit(page, 2, 7);
  await clickBit(page, 5, 12);
  await page.click('#explore-matrices summary');
  await page.click('#explore-predict');
  await page.click('tr[data-index="1"] button[data-guess="corrected"]');
  const link = page.url();
  assert.match(link, /#text=Le\+lien%2C\+l%27%C3%A9t%C3%A9&noise=bsc&n=2&p=0\.15&seed=42&flips=2%3A7%2C5%3A12&predict=1&matrices=folded$/);
  assert.deepEqual(errors, []);
  await page.close();

  ({ page, errors } = await openLink(link.slice(link.indexOf('#'))));
  assert.deepEqual(await page.evaluate(() => ['text', 'noise', 'flips', 'p', 'seed']
    .map((name) => document.getElementById(`explore-${name}`).value)), ['Le lien, l\'été', 'bsc', '2', '0.15', '42']);
  assert.deepEqual(await page.evaluate(() => [document.getElementById('explore-predict').checked,
    document.getElementById('explore-matrices').open, document.getElementById('explore-code').open]), [true, false, false]);
  assert.equal(await page.$eval('#explore-command', (code) => code.textContent),
    'ecc16-explain --noise bsc --p 0.15 --seed 42 --flip 2:7,5:12 \'Le lien, l\'\\\'\'été\'');
  // Open every row, then the rows are those of the command shown.
  for (let index = 0; index < 14; index += 1) await page.click(`tr[data-index="${index}"] button[data-guess="clean"]`);
  const expected = await commandRows(page);
  await assertSameRows(page, '--noise', 'bsc', '--p', '0.15', '--seed', '42', '--flip', '2:7,5:12', '--', 'Le lien, l\'été');
  assert.equal(expected.length, 14);
  // A link pasted into the same page (a new fragment, no reload) is read;
  // flips by hand beyond the text, or not I:B, are left out.
  await page.goto(`${base}/explore.html#text=Ab&noise=none&flips=1:3,9:1,x:2,1:99,0:0`);
  await page.waitForFunction(() => document.querySelectorAll('#explore-table tbody tr').length === 2);
  assert.equal(await page.$eval('#explore-predict', (box) => box.checked), false);
  await assertSameRows(page, '--noise', 'none', '--flip', '1:3,0:0', 'Ab');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a lesson\'s layout: the first row on a projector\'s first screen, labels on a phone, a control character, a handout', async () => {
  let { page, errors } = await openExplorer({ width: 1920, height: 1080 });
  const boxes = await page.evaluate(() => {
    const box = (selector) => document.querySelector(selector).getBoundingClientRect().toJSON();
    return { row: box('#explore-table tbody tr'), table: box('#explore-table'), legend: box('#explore-legend'), height: innerHeight };
  });
  assert.ok(boxes.row.bottom <= boxes.height, `the first row ends at ${boxes.row.bottom} px of ${boxes.height}`);
  assert.ok(boxes.legend.left >= boxes.table.right && boxes.legend.top < boxes.row.bottom, 'the legend beside the table');
  await page.screenshot({ path: path.join(screenshots, 'explore-projector.png') });
  assert.deepEqual(errors, []);
  await page.close();

  ({ page, errors } = await openLink(EVERY_OUTCOME, { width: 390, height: 844, isMobile: true, hasTouch: true }));
  const labels = await page.$$eval('.line-label', (spans) => spans.map((span) => [span.textContent, span.getBoundingClientRect().width]));
  assert.equal(labels.length, 15);
  assert.ok(labels.every(([, width]) => width > 10), `the labels shown at 390 px: ${JSON.stringify(labels.slice(0, 3))}`);
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390), 'no sideways scrolling');
  const spill = await page.$$eval('#explore-table tr', (rows) => rows.flatMap((row) => {
    const edge = row.getBoundingClientRect().right;
    return [...row.querySelectorAll('.bit-line > *')].filter((part) => part.getBoundingClientRect().right > edge)
      .map((part) => `${row.dataset.index}: ${part.textContent}`);
  }));
  assert.deepEqual(spill, [], 'every bit line within its card');
  assert.deepEqual(errors, []);
  await page.close();

  // J (4Ah) with data bit 6 and two parity bits flipped: detected, left as
  // received, its data byte 0Ah: a control character, shown as its glyph
  // with its hex, not in a fault's colour.
  ({ page, errors } = await openLink('#text=J&noise=none&flips=0:6,0:8,0:9'));
  const control = await page.$eval('td[data-decoded]', (cell) => {
    const glyph = cell.querySelector('.glyph');
    return [cell.textContent, glyph.className, getComputedStyle(glyph).color, getComputedStyle(glyph).borderColor];
  });
  assert.match(control[0], /◙ 0a$/);
  assert.equal(control[1], 'glyph control');
  const fault = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--flipped').trim());
  assert.equal(fault, '#c00000');
  assert.ok(!control.slice(2).includes('rgb(192, 0, 0)'), `no fault colour: ${control.slice(2)}`);
  assert.deepEqual(errors, []);
  await page.close();

  // Printed without colour or backgrounds: every outcome, the flipped bits
  // and the bits repaired told apart by what greyscale keeps.
  ({ page, errors } = await openLink(EVERY_OUTCOME));
  await page.emulateMediaType('print');
  const looks = await page.evaluate(() => {
    const look = (node) => {
      const style = getComputedStyle(node);
      const before = getComputedStyle(node, '::before').content;
      return [style.borderTopStyle, style.borderTopWidth, style.fontWeight, style.fontStyle, style.textDecorationLine, before].join(' ');
    };
    const grey = (node) => {
      const style = getComputedStyle(node);
      return [style.color, style.borderTopColor].every((colour) => {
        const [r, g, b] = colour.match(/\d+/g).map(Number);
        return r === g && g === b;
      }) && ['rgba(0, 0, 0, 0)', 'rgb(255, 255, 255)'].includes(style.backgroundColor);
    };
    const coloured = (node) => !grey(node);
    const badges = [...document.querySelectorAll('#explore-table .outcome')];
    const flipped = document.querySelector('button.bit[aria-pressed="true"]');
    const plain = document.querySelector('button.bit[aria-pressed="false"]');
    const repaired = document.querySelector('.bit.repaired');
    return {
      outcomes: badges.map((badge) => badge.textContent),
      badges: badges.map(look),
      bits: [look(flipped), look(plain), look(repaired)],
      grey: [...badges, flipped, plain, repaired].filter(coloured).map((node) => {
        const style = getComputedStyle(node);
        return `${node.className}: ${style.color} ${style.borderTopColor} ${style.backgroundColor}`;
      }),
    };
  });
  assert.deepEqual(looks.outcomes, ['clean', 'corrected', 'detected', 'miscorrected', 'undetected']);
  assert.equal(new Set(looks.badges).size, 5, `five looks in greyscale: ${looks.badges.join(' | ')}`);
  assert.equal(new Set(looks.bits).size, 3, `flipped, plain and repaired bits: ${looks.bits.join(' | ')}`);
  assert.deepEqual(looks.grey, [], 'nothing printed relies on a colour or a background');
  await page.pdf({ path: path.join(screenshots, 'explore-print.pdf'), format: 'A4', printBackground: false });
  assert.equal(fs.readFileSync(path.join(screenshots, 'explore-print.pdf')).subarray(0, 5).toString(), '%PDF-');
  await page.evaluate(() => { document.documentElement.style.filter = 'grayscale(1)'; });
  await page.setViewport({ width: 794, height: 1123 });
  await page.screenshot({ path: path.join(screenshots, 'explore-print.png') });
  assert.deepEqual(errors, []);
  await page.close();
});

// Another code's rows as the DOM contract gives them (data-char the data
// word, bits n - 1 to 0 as buttons), held against `ecc16-explain --code`.
async function assertSameCodeRows(page, n, ...args) {
  const rows = await pageRows(page);
  const chars = await page.$$eval('#explore-table tbody td[data-char]', (cells) => cells.map((cell) => cell.dataset.char));
  const expected = toolRows(...args);
  const digits = Math.ceil(n / 4);
  const bitsInOrder = Array.from({ length: n }, (_, k) => String(n - 1 - k)).join(',');
  assert.equal(rows.length, expected.length, `rows for ${args.join(' ')}`);
  rows.forEach((row, k) => {
    const [index, char, sent, received, flipped, syndrome, , decoded, outcome] = expected[k];
    const what = `row ${k} for ${args.join(' ')}`;
    assert.equal(row.bits, bitsInOrder, `${what}: the received bits ${n - 1} to 0, as buttons`);
    assert.equal(row.pressed, 0, `${what}: aria-pressed is true or false`);
    assert.deepEqual(
      [row.index, chars[k], row.sent, row.received, row.flipped.toString(16).padStart(digits, '0'), row.syndrome, row.decoded,
        row.outcome],
      [index, char, sent, received, flipped, syndrome, decoded, outcome], what);
    assert.equal(row.shown.toString(16).padStart(digits, '0'), row.received, `${what}: the buttons show the received bits`);
  });
  return rows;
}

test('another code: golay-24-12, hamming-7-4 and rows typed, the rows of ecc16-explain --code', async () => {
  const { page, errors } = await openExplorer();
  // The chooser: labelled, the program's code first and chosen, each named
  // code with its (n, k, d), rows… last.
  const chooser = await page.$eval('#explore-code-choice', (select) => ({
    label: select.labels[0].textContent.trim(), value: select.value,
    options: [...select.options].map((option) => [option.value, option.textContent]),
  }));
  assert.match(chooser.label, /^Code/);
  assert.equal(chooser.value, 'program');
  assert.deepEqual(chooser.options[0], ['program', 'program (16, 8, 5)']);
  assert.deepEqual(chooser.options.at(-1), ['rows', 'rows\u2026']);
  assert.ok(chooser.options.some(([value, text]) => value === 'golay-24-12' && text === 'golay-24-12 (24, 12, 8)'));

  // golay-24-12 from the keyboard, four flips a word: all detected.
  await page.focus('#explore-code-choice');
  while (await page.$eval('#explore-code-choice', (select) => select.value) !== 'golay-24-12') await page.keyboard.press('ArrowDown');
  await fill(page, '#explore-flips', '4');
  let rows = await assertSameCodeRows(page, 24, '--code', 'golay-24-12', '--flips', '4', '--seed', '1', 'Bonjour');
  assert.equal(rows.length, 5, '56 bits in words of 12');
  assert.ok(rows.every((row) => row.outcome === 'detected'), 'four flips: always detected');
  await clickBit(page, 0, 23);
  await clickBit(page, 2, 0);
  rows = await assertSameCodeRows(page, 24, '--code', 'golay-24-12', '--flips', '4', '--flip', '0:23,2:0', 'Bonjour');
  // The picture of it, the matrices folded: the chooser, the card's line,
  // the first rows.
  await page.click('#explore-matrices summary');
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(screenshots, 'explore-codes.png') });
  await page.click('#explore-matrices summary');
  // Its matrices and card follow it.
  assert.equal(await page.$$eval('#explore-generator tbody tr', (trs) => trs.length), 12);
  assert.equal(await page.$$eval('#explore-checks tbody tr', (trs) => trs.length), 12);
  assert.equal(await page.$$eval('#explore-generator thead th', (ths) => ths.length), 25);
  assert.match(await page.$eval('#explore-code summary', (summary) => summary.textContent),
    /^The code golay-24-12: \(n, k, d\) = \(24, 12, 8\), t = 3, rate 12\/24 = 1\/2: /);
  const card = await page.$$eval('#explore-code table', (tables) => tables.map((table) => [...table.querySelectorAll('tbody tr')]
    .map((tr) => [...tr.children].map((cell) => cell.textContent))));
  const tool = execFileSync(path.join(nativeBuild, 'ecc16-explain'), ['--card', '--code', 'golay-24-12', '--tsv', '-'],
    { encoding: 'utf8' }).trimEnd().split('\n').slice(1).map((line) => line.split('\t'));
  assert.deepEqual(card[2], tool, 'every error weight, as ecc16-explain --card --code golay-24-12 counts it');
  assert.deepEqual(card[0], [['0', '1'], ['8', '759'], ['12', '2576'], ['16', '759'], ['24', '1']]);
  // A row's syndrome worked out: twelve checks.
  await page.click('#explore-table tr[data-index="1"] td.sent');
  assert.match(await page.$eval('#explore-why h2', (title) => title.textContent), /^Why row 1, data 6e6 \(/);
  const columns = await page.$$eval('#explore-why td', (cells) => cells.map((cell) => cell.textContent));
  assert.ok(columns.length > 0 && columns.slice(0, -1).every((column) => /^[01]{12}$/.test(column)), columns.join(' '));

  // hamming-7-4: one flip a word always corrected; another code undoes the
  // flips by hand and says so.
  await page.select('#explore-code-choice', 'hamming-7-4');
  assert.match(await page.$eval('#explore-hand-note', (note) => note.textContent), /The code changed: its 2 flips by hand were undone/);
  await fill(page, '#explore-flips', '1');
  rows = await assertSameCodeRows(page, 7, '--code', 'hamming-7-4', '--flips', '1', 'Bonjour');
  assert.equal(rows.length, 14);
  assert.ok(rows.every((row) => row.outcome === 'corrected'));
  await clickBit(page, 3, 6);
  await clickBit(page, 9, 0);
  rows = await assertSameCodeRows(page, 7, '--code', 'hamming-7-4', '--flips', '1', '--flip', '3:6,9:0', 'Bonjour');
  assert.ok(rows.some((row) => row.outcome === 'miscorrected'), 'two flips in a word of distance 3');
  // The link holds the code and opens the same rows.
  const link = page.url();
  assert.match(link, /code-choice=hamming-7-4/);
  const other = await browser.newPage();
  await other.goto(link);
  await other.waitForFunction(() => window.ecc16Explorer && window.ecc16Explorer.ready, { timeout: LIMIT_MS });
  assert.equal(await other.$eval('#explore-code-choice', (select) => select.value), 'hamming-7-4');
  await assertSameCodeRows(other, 7, '--code', 'hamming-7-4', '--flips', '1', '--flip', '3:6,9:0', 'Bonjour');
  await other.close();
  // The demonstration's own channel is for the program's code alone.
  await page.select('#explore-noise', 'program');
  assert.match(await page.$eval('#explore-message', (message) => message.textContent), /for the program's code alone/);
  assert.equal(await page.$eval('#explore-noise', (select) => select.getAttribute('aria-invalid')), 'true');
  await page.select('#explore-noise', 'flips');

  // Rows typed: their fields shown, their faults named (as typed, each
  // key redraws: the last good rows stay).
  assert.equal(await page.$eval('#explore-code-rows', (input) => input.offsetParent === null), true, 'hidden for a named code');
  await page.select('#explore-code-choice', 'rows');
  await fill(page, '#explore-code-rows', '3f,fc0,2a5');
  await fill(page, '#explore-code-length', '13');
  await assertSameCodeRows(page, 13, '--code', '3f,fc0,2a5', '--length', '13', '--flips', '1', 'Bonjour');
  for (const [rowsText, length, named, fieldName] of [['3f,fc0,3f', '13', /row 3 equals row 1: the rows must be independent/, 'rows'],
    ['3f,fc0,2a5', '25', /'25' is over 24/, 'length'], ['1ffff,3', '13', /wider than the length 13/, 'rows'],
    ['3f,zz', '13', /not hexadecimal/, 'rows'], ['', '13', /no generator rows/, 'rows']]) {
    await fill(page, '#explore-code-rows', rowsText);
    await fill(page, '#explore-code-length', length);
    assert.match(await page.$eval('#explore-message', (message) => message.textContent), named, rowsText);
    const invalid = await page.$eval(`#explore-code-${fieldName}`, (input) => input.getAttribute('aria-invalid'));
    assert.equal(invalid, 'true', `${rowsText} ${length}: the field at fault marked`);
    assert.ok((await pageRows(page)).length > 0, 'the last table stays');
  }
  await fill(page, '#explore-code-rows', '3f,fc0,2a5');
  await fill(page, '#explore-code-length', '13');
  assert.equal(await page.$eval('#explore-message', (message) => message.textContent), '');
  assert.match(page.url(), /code-choice=rows&rows=3f%2Cfc0%2C2a5&length=13/);
  const shown = await page.$eval('#explore-command', (code) => code.textContent);
  assert.match(shown, /^ecc16-explain --code 3f,fc0,2a5 --length 13 /);
  assert.deepEqual(errors, []);
  await page.close();
});
