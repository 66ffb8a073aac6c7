// What the page keeps of pasted text (platform/web/typed_text.js) alone.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const source = fs.readFileSync(path.join(__dirname, '../../platform/web/typed_text.js'), 'utf8');
const keysOfText = vm.runInThisContext(`(() => { ${source}\nreturn ecc16KeysOfText; })()`);

const ENTER = 0x0d;
const keysOf = (text) => [...text].map((character) => (character === '\n' ? ENTER : character.codePointAt(0)));

test('pasted text: the line up to its room, its end and a few keys; the rest dropped', () => {
  const CASES = [
    // [what, text, line room, keys after, keys kept, dropped]
    ['a short line, no end', 'abc', 5, 2, keysOf('abc'), false],
    ['a line longer than its room', 'abcdefg', 5, 2, keysOf('abcde'), true],
    ['a line that fills its room exactly', 'abcde', 5, 2, keysOf('abcde'), false],
    ['the line, its end, keys after', 'ab\nxyz', 5, 2, keysOf('ab\nxy'), true],
    ['a long line then its end: the end kept', 'abcdefg\nxy', 5, 2, keysOf('abcde\nxy'), true],
    ['CR LF and CR are line ends', 'ab\r\nx\ry', 5, 3, keysOf('ab\nx\ny'), false],
    ['after the line end, line ends are keys', 'a\n\n\n\n', 5, 2, keysOf('a\n\n\n'), true],
    ['the line typed: keys only', 'abc\nd', 0, 2, keysOf('ab'), true],
    ['nothing', '', 5, 2, [], false],
    ['a character beyond 16 bits is one key', '\u{1f600}b\n', 1, 1, [0x1f600, ENTER], true],
    ['no keys after', 'ab\ncd', 5, 0, keysOf('ab\n'), true],
  ];
  for (const [what, text, lineRoom, keysAfter, keys, dropped] of CASES)
    assert.deepEqual(keysOfText(text, lineRoom, keysAfter), { keys, dropped }, what);
});

test('pasted text: a megabyte keeps the line of 197 characters and 15 keys after it', () => {
  const line = Array.from({ length: 1 << 20 }, (_, k) => String.fromCharCode(0x21 + (k % 94))).join('');
  const kept = keysOfText(`${line}\n${line}`, 197, 15);
  assert.equal(kept.keys.length, 197 + 1 + 15);
  assert.deepEqual(kept.keys, keysOf(`${line.slice(0, 197)}\n${line.slice(0, 15)}`));
  assert.equal(kept.dropped, true);
});
