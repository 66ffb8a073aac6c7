// The page's program under node (run_under_node.js), fed the typed lines
// and keys through a pipe, against the native program fed the same bytes:
// the transcript byte for byte, standard error and the exit status alike.
//
//   ECC16_WEB_BUILD=PAGE_DIR ECC16_NATIVE_BUILD=DIR node --test tests/web/
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const webBuild = path.resolve(process.env.ECC16_WEB_BUILD || 'build-web/page');
const nativeBuild = path.resolve(process.env.ECC16_NATIVE_BUILD || 'build');
const runner = path.join(__dirname, 'run_under_node.js');

const pattern = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ';
const longest = Array.from({ length: 197 }, (_, k) => pattern[k % pattern.length]).join('');
const highBytes = Buffer.from(Array.from({ length: 128 }, (_, k) => 128 + k));

// The typed lines of the native program's tests, each with the four keys;
// then lines ended in the other ways, cut short, and too long.
const CASES = [
  ['Ab', Buffer.from('Ab\nkkkk')],
  ['the empty line', Buffer.from('\nkkkk')],
  ['a dollar sign', Buffer.from('a$b\nkkkk')],
  ['197 characters', Buffer.from(`${longest}\nkkkk`)],
  ['the bytes 80h to FFh', Buffer.concat([highBytes, Buffer.from('\nkkkk')])],
  ['CR LF, then keys', Buffer.from('Ab\r\nkkkk')],
  ['CR alone', Buffer.from('Ab\rkkkk')],
  ['198 characters, the last dropped', Buffer.from(`${longest}Z\nkkkk`)],
  ['input ending inside the line', Buffer.from('Ab')],
  ['no input at all', Buffer.alloc(0)],
];

function run(command, args, input, cwd) {
  const result = spawnSync(command, args, { input, cwd, maxBuffer: 1 << 24, timeout: 120000 });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr.toString() };
}

// Runs both programs in a scratch folder with the pictures named, copied
// from the native build, or the bytes given. The native program is copied
// there too, as it looks for the pictures beside itself as well.
function compare(input, pictures) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ecc16-node-'));
  try {
    for (const [name, bytes] of Object.entries(pictures))
      fs.writeFileSync(path.join(folder, name), bytes || fs.readFileSync(path.join(nativeBuild, name)));
    fs.copyFileSync(path.join(nativeBuild, 'ecc16'), path.join(folder, 'ecc16'));
    const native = run(path.join(folder, 'ecc16'), [], input, folder);
    const web = run(process.execPath, [runner, webBuild], input, folder);
    assert.ok(native.stdout.includes('Chaine apres correction'), 'the native transcript is whole');
    assert.deepEqual([web.status, web.stderr], [native.status, native.stderr]);
    assert.equal(Buffer.compare(web.stdout, native.stdout), 0,
      `transcripts differ:\nweb:    ${JSON.stringify(web.stdout.toString('latin1'))}\nnative: ${JSON.stringify(native.stdout.toString('latin1'))}`);
    return native;
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const BOTH = { 'hubble.pcx': null, 'splash.pcx': null };
for (const [name, input] of CASES) {
  test(`under node as natively: ${name}`, () => compare(input, BOTH));
}

test('under node as natively: a picture missing, or too short for its palette', () => {
  const typed = Buffer.from('Ab\nkkkk');
  assert.match(compare(typed, { 'splash.pcx': null }).stderr, /hubble.pcx: fichier introuvable/);
  assert.equal(compare(typed, {}).status, 1);
  const fewPixels = compare(typed, { 'hubble.pcx': Buffer.alloc(700, 0x41), 'splash.pcx': null });
  assert.match(fewPixels.stderr, /hubble.pcx: fichier trop court pour ses pixels/);
  // Runs of 63 pixels fill the picture in 2,032 bytes, too few for a palette after them.
  const runs = Buffer.concat([Buffer.alloc(128), Buffer.from(Array(1016).fill([0xff, 0x11]).flat()), Buffer.from([0xc0 + 32, 0x11])]);
  const noPalette = compare(typed, { 'hubble.pcx': runs, 'splash.pcx': null });
  assert.match(noPalette.stderr, /hubble.pcx: fichier trop court pour sa palette/);
});
