// What the browser tests share: the page folder served from 127.0.0.1 by
// the test itself, and Debian's Chromium started headless through
// puppeteer-core (ECC16_CHROMIUM names another).
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Serves the files of `folder` by their last name (index.html for /), on
// a free port; `missing(urlPath)` may name one file to answer 404 for at
// that path. Resolves to the server once it listens.
function serve(folder, missing = () => null) {
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const name = path.basename(urlPath) || 'index.html';
    const file = path.join(folder, name);
    if (name === missing(urlPath) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Chromium, headless, with the options given beside them.
function launchChromium(options = {}) {
  return puppeteer.launch({
    executablePath: process.env.ECC16_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    ...options,
  });
}

module.exports = { serve, launchChromium };
