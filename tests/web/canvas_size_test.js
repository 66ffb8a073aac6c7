// The page's canvas size, which the program works out for the page
// (ecc16_canvas_size): whole steps of 320x240 device pixels where one
// fits, else the largest 4:3 rectangle in the room.
//
//   ECC16_WEB_BUILD=PAGE_DIR node --test tests/web/
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const webBuild = path.resolve(process.env.ECC16_WEB_BUILD || 'build-web/page');

test('canvas size: whole steps of 320x240, else the largest 4:3 that fits', async () => {
  const createEcc16 = require(path.join(webBuild, 'ecc16.js'));
  const program = await createEcc16({
    noInitialRun: true, ecc16Host: {}, wasmBinary: fs.readFileSync(path.join(webBuild, 'ecc16.wasm')),
  });
  const cases = [
    // room (device pixels), canvas
    [[1280, 900], [960, 720]],
    [[700, 500], [640, 480]],
    [[320, 240], [320, 240]],
    [[1170, 2000], [960, 720]],
    [[319, 240], [319, 239]],    // below one step: 239.25 rounds down
    [[100, 100], [100, 75]],
    [[400, 150], [200, 150]],
    [[1, 1], [1, 1]],
    [[0, 0], [0, 0]],
    [[200000, 200000], [65280, 48960]],  // as much as 16 bits hold
  ];
  for (const [[roomWidth, roomHeight], expected] of cases) {
    const size = program._ecc16_canvas_size(roomWidth, roomHeight);
    assert.deepEqual([size >>> 16, size & 0xffff], expected, `room ${roomWidth}x${roomHeight}`);
  }
});
