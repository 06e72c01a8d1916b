// The page's scripts the tests load: web/ of this tree, or PTREVOK_WEB_DIR (the mutation runner's
// changed copy).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const dir = process.env.PTREVOK_WEB_DIR || path.join(path.dirname(fileURLToPath(import.meta.url)), '../../web');
export const webFile = {
  dir,
  path: (name) => path.join(dir, name),
  text: (name) => fs.readFileSync(path.join(dir, name), 'utf8'),
  require: (name) => createRequire(import.meta.url)(path.join(dir, name)),
};
