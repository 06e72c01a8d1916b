// The lint of the project's JavaScript: ESLint's recommended rules, with each kind of script's
// own surroundings. The page's scripts run inside the program's runtime, whose names each script
// declares at its top; the service worker, the tests and the figures run where they run.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/**/*.js'],
    ignores: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.browser },
  },
  {
    files: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: globals.serviceworker },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
  {
    // Functions that the tests and figures hand to the page run there, with its names and the
    // runtime's.
    files: ['tests/browser/**/*.mjs', 'bench/**/*.mjs', 'docs/**/*.mjs'],
    languageOptions: {
      globals: { ...globals.node, ...globals.browser, Module: 'readonly', FS: 'readonly' },
    },
  },
];
