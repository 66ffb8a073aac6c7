// The page's text screen rules (platform/web/text_screen.js) alone: what
// DOS's console output leaves on an 80x25 screen.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '../../platform/web/text_screen.js'), 'utf8');
const Ecc16TextScreen = vm.runInThisContext(`(() => { ${source}\nreturn Ecc16TextScreen; })()`);

// Glyphs as the program gives them for the bytes used here.
const GLYPHS = { 0x00: 0x20, 0x07: 0x2022, 0x82: 0xe9, 0xdb: 0x2588 };
const glyphOf = (byte) => GLYPHS[byte] || byte;

function screenAfter(bytes) {
  let bells = 0;
  const screen = new Ecc16TextScreen(glyphOf, () => { bells += 1; });
  screen.write(Buffer.from(bytes, 'latin1'));
  return { lines: screen.lines().map((line) => line.trimEnd()), row: screen.row, column: screen.column, bells };
}

const blank = (count) => Array(count).fill('');
const CASES = [
  // [what, bytes, first lines, cursor row, cursor column]
  ['LF moves down and keeps the column', 'ab\ncd', ['ab', '  cd'], 1, 4],
  ['LF then CR starts a line', 'ab\n\rcd', ['ab', 'cd'], 1, 2],
  ['BS moves back without erasing', 'abc\b\bX', ['aXc'], 0, 2],
  ['BS stops at column 0', '\b\bab', ['ab'], 0, 2],
  ['TAB writes blanks to the next multiple of 8', 'ab\tc\t', ['ab      c'], 0, 16],
  ['TAB writes blanks over what was there', 'abcdefgh\r\tX', ['        X'], 0, 9],
  ['the 80th character wraps at once', `${'x'.repeat(80)}y`, ['x'.repeat(80), 'y'], 1, 1],
  ['a line of exactly 80 then LF CR leaves an empty line', `${'x'.repeat(80)}\n\ry`, ['x'.repeat(80), '', 'y'], 2, 1],
  ['control bytes and high bytes show their glyphs', '\x00A\x82\xdb', [' Aé█'], 0, 4],
];

for (const [what, bytes, lines, row, column] of CASES) {
  test(`text screen: ${what}`, () => {
    const after = screenAfter(bytes);
    assert.deepEqual(after.lines.slice(0, lines.length), lines);
    assert.deepEqual(after.lines.slice(lines.length), blank(25 - lines.length));
    assert.deepEqual([after.row, after.column], [row, column]);
  });
}

test('text screen: below the last line it scrolls up', () => {
  const bytes = Array.from({ length: 30 }, (_, k) => `line ${k}`).join('\n\r');
  const after = screenAfter(bytes);
  assert.deepEqual(after.lines, Array.from({ length: 25 }, (_, k) => `line ${k + 5}`));
  assert.deepEqual([after.row, after.column], [24, 7]);
  const wrapped = screenAfter(`${'\n'.repeat(24)}${'z'.repeat(80)}`);
  assert.deepEqual(wrapped.lines.slice(23), ['z'.repeat(80), '']);
});

test('text screen: BEL rings and writes nothing', () => {
  const after = screenAfter('a\x07b');
  assert.deepEqual([after.lines[0], after.bells], ['ab', 1]);
});

test('text screen: clearing homes the cursor', () => {
  const screen = new Ecc16TextScreen(glyphOf);
  screen.write(Buffer.from('abc\n\rdef'));
  screen.clear();
  assert.deepEqual([screen.lines().join('').trim(), screen.row, screen.column], ['', 0, 0]);
});

test('text screen: the rows that leave it are kept, and shown again rows above the live screen', () => {
  const screen = new Ecc16TextScreen(glyphOf);
  screen.write(Buffer.from(Array.from({ length: 30 }, (_, k) => `line ${k}`).join('\n\r')));
  const numbered = (from, to) => Array.from({ length: to - from }, (_, k) => `line ${from + k}`);
  const back = (rows) => screen.linesBack(rows).map((line) => line.trimEnd());
  assert.equal(screen.historyRows, 5);
  const CASES = [
    // [rows back, the lines seen]
    [0, numbered(5, 30)],
    [1, numbered(4, 29)],
    [5, numbered(0, 25)],
    [6, numbered(0, 25)],   // no further than the first row
    [-1, numbered(5, 30)],
  ];
  for (const [rows, lines] of CASES) assert.deepEqual(back(rows), lines, `${rows} rows back`);
  assert.deepEqual(screen.lines(), screen.linesBack(0));
  assert.ok(screen.linesBack(3).every((line) => [...line].length === 80), 'lines of 80 glyphs');

  // A mode set clears the screen: its rows join the history, up to the
  // last one written on, blank rows between them kept.
  const cleared = new Ecc16TextScreen(glyphOf);
  cleared.write(Buffer.from('one\n\r\n\rthree'));
  cleared.clear();
  assert.equal(cleared.historyRows, 3);
  assert.deepEqual(cleared.linesBack(3).slice(0, 4).map((line) => line.trimEnd()), ['one', '', 'three', '']);
  cleared.clear();
  assert.equal(cleared.historyRows, 3, 'a blank screen adds nothing');
});

test('text screen: the history keeps its last HISTORY_ROWS rows', () => {
  const screen = new Ecc16TextScreen(glyphOf);
  const most = Ecc16TextScreen.HISTORY_ROWS;
  screen.write(Buffer.from(Array.from({ length: most + 40 }, (_, k) => `row ${k}`).join('\n\r')));
  assert.equal(screen.historyRows, most);
  // 40 more rows than the screen and the history hold less the screen's 25:
  // the first 15 are gone.
  assert.equal(screen.linesBack(most)[0].trimEnd(), 'row 15');
  assert.equal(screen.linesBack(most + 1)[0].trimEnd(), 'row 15');
});
