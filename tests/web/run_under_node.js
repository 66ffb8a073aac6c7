// Runs the page's program (ecc16.js and ecc16.wasm of a web build folder)
// under node as the Linux program runs between pipes: standard input is the
// typed line and the keys, standard output and standard error get the
// program's bytes unchanged, there is no display (the picture demonstration
// runs unshown and unpaced), the pictures are read from the current folder,
// and the exit status is the program's.
//
//   node run_under_node.js WEB_BUILD_DIR < input > transcript
'use strict';
const fs = require('fs');
const path = require('path');

const KEY_NONE = 0xffffffff;
const INPUT_ENDED = 0xfffffffe;

function writeAll(descriptor, bytes) {
  for (let done = 0; done < bytes.length;) {
    try {
      done += fs.writeSync(descriptor, bytes, done, bytes.length - done);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
    }
  }
}

function readStandardInput() {
  try {
    return fs.readFileSync(0);
  } catch (error) {
    if (error.code === 'EAGAIN' || error.code === 'EOF') return Buffer.alloc(0);
    throw error;
  }
}

const buildDir = path.resolve(process.argv[2] || '.');
const input = readStandardInput();
let inputPlace = 0;
const transcript = [];

function pictureBytes(name) {
  try {
    const bytes = fs.readFileSync(name);
    return bytes;
  } catch (error) {
    return null;
  }
}
const pictures = {};

const host = {
  pipedInput: () => true,
  takeInput: () => (inputPlace < input.length ? input[inputPlace++] : INPUT_ENDED),
  waitForInput: () => Promise.resolve(),
  abandoned: () => false,
  nextStep: () => {},
  writeConsole: (bytes) => transcript.push(Buffer.from(bytes)),
  writeError: (bytes) => writeAll(2, Buffer.from(bytes)),
  clearText: () => {},
  hasDisplay: () => false,
  showGraphics: () => {},
  showFrame: () => {},
  fileSize(name) {
    if (!(name in pictures)) pictures[name] = pictureBytes(name);
    return pictures[name] ? pictures[name].length : -1;
  },
  readFile(name, offset, place) {
    place.set(pictures[name].subarray(offset, offset + place.length));
  },
  ended(status) {
    try {
      writeAll(1, Buffer.concat(transcript));
    } catch (error) {
      process.stderr.write(`ecc16: standard output: ${error.message}\n`);
      status = status || 1;
    }
    process.exitCode = status;
  },
};

const createEcc16 = require(path.join(buildDir, 'ecc16.js'));
createEcc16({ ecc16Host: host, wasmBinary: fs.readFileSync(path.join(buildDir, 'ecc16.wasm')) });
