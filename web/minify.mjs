// Shrinks one of the page's files in place for the site: a script through Terser (its own
// functions' local names shortened, dead code dropped; nothing that is named from outside is
// renamed: the top level, the properties and the runtime's imports stay as they are), a style
// sheet by dropping its comments and the blanks that carry nothing.
// Usage: node minify.mjs FILE   (Terser from Debian's node-terser, found through NODE_PATH)
import fs from 'node:fs';
import { createRequire } from 'node:module';

const file = process.argv[2];
const text = fs.readFileSync(file, 'utf8');
let shrunk;
if (file.endsWith('.css')) {
  shrunk = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ')
    .replace(/ ?([{};]) ?/g, '$1').replace(/([:,]) /g, '$1').replace(/;}/g, '}').trim() + '\n';
} else {
  const { minify } = createRequire(import.meta.url)('terser');
  const result = await minify(text, { ecma: 2020, compress: { passes: 2 }, mangle: true });
  shrunk = result.code + '\n';
}
fs.writeFileSync(file, shrunk);
