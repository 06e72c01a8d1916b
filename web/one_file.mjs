// Makes ptrevok.html, the page as one file that opens from disk: the site's page with its style
// sheet, its script and its icon inside it, and the program's code compressed in a data block
// (page.js decompresses it in the browser). Its Content-Security-Policy allows exactly the one
// script and the one style sheet, by their hashes, and fetching nothing at all: no manifest, no
// service worker, no connection of any kind.
// Usage: node one_file.mjs SITE_DIR OUTPUT
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, output] = process.argv.slice(2);
const read = (name, encoding) => fs.readFileSync(path.join(site, name), encoding);
const hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// Inside an element's text, "</" could only end it early in the script; the runtime never has it.
const script = read('ptrevok.js', 'utf8');
const style = read('page.css', 'utf8');
if (/<\/script/i.test(script) || /<\/style/i.test(style)) throw new Error('a closing tag inside the text');
const code = zlib.gzipSync(read('ptrevok.wasm'), { level: 9 }).toString('base64');
const icon = 'data:image/svg+xml;base64,' + read('icon.svg').toString('base64');

const policy = ["default-src 'none'", `script-src ${hash(script)} 'wasm-unsafe-eval'`,
  `style-src ${hash(style)}`, 'img-src data:', "base-uri 'none'", "form-action 'none'"].join('; ');

// Each change to the site's page is checked for, so that a new link or script is never left
// pointing at a file the one file does not have.
const replace = (text, pattern, by) => {
  if (!pattern.test(text)) throw new Error(`index.html has no ${pattern}`);
  return text.replace(pattern, () => by);
};
let page = read('index.html', 'utf8');
page = replace(page, /<meta http-equiv="Content-Security-Policy" content="[^"]*">/,
  `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
page = replace(page, /<link rel="stylesheet" href="page.css">/, `<style>${style}</style>`);
page = replace(page, /<link rel="manifest"[^>]*>\n/, '');
page = replace(page, /<link rel="icon"[^>]*>\n<link rel="icon"[^>]*>\n/, `<link rel="icon" href="${icon}">\n`);
page = replace(page, /<link rel="apple-touch-icon"[^>]*>\n/, '');
page = replace(page, /<script src="ptrevok.js"><\/script>/,
  `<script type="application/octet-stream" id="program">${code}</script>\n<script>${script}</script>`);
const left = page.match(/(?:src|href)="(?!data:)[^"#]+"/);
if (left) throw new Error(`ptrevok.html would still ask for ${left[0]}`);
fs.writeFileSync(output, page);
