// The page around the program: the canvas, the line shown when a run has ended, the live region
// that says the screens, full screen and the service worker. The program calls in through
// Module.ptrevokPage; while the program waits for a key nothing runs but the cursor's blink.
// tones.js, storage.js and keys.js fill in their parts of the same object, whose fields are all
// named here; it is sealed, so a field named nowhere else fails at once.
/* global Module, HEAPU8 */
Module.ptrevokPage = (function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const kFrameBytes = 640 * 350 * 4;
  const kSaidKept = 40;  // screens kept in the live region; older ones are dropped

  const page = {
    $,
    firstFrameMs: null,  // performance.now() when the first screen was painted
    draws: 0,
    blinks: 0,           // beats of the cursor's timer
    shown: null,         // what the canvas shows: generation, text, lit cursor, settled
    said: [],            // what the live region said, in order
    runs: 0,
    ended: false,
    fromDisk: location.protocol === 'file:',
    // This file's functions, set below.
    paint: null, memoryBytes: null, cursor: null, cursorOff: null,
    presented: null, say: null, toggleFullScreen: null, runStarted: null, runEnded: null,
    // tones.js: the speaker, every tone as scheduled, and the clock the program's waits sleep on.
    tones: null, audioState: null, audioTime: null, tone: null, beep: null,
    silence: null, clock: null, clockLag: null, sleepUntil: null, wakeProgram: null,
    // storage.js: PTREVOK.CFG; `started` once the program has started its first run.
    started: false, takeConfig: null, copyConfig: null, putConfig: null, configKey: null,
    configFile: null,
  };

  // The page as one file (ptrevok.html) carries the program's code, compressed, in a data block:
  // nothing is fetched. Opened from a file, the site's page cannot fetch the code: it says how to
  // serve it, or to open the one file instead.
  const carried = $('program');
  if (carried) {
    Module.instantiateWasm = (imports, receive) => {
      const packed = atob(carried.textContent);
      const bytes = new Uint8Array(packed.length);
      for (let i = 0; i < packed.length; i++) bytes[i] = packed.charCodeAt(i);
      // Compiled as it is decompressed.
      const code = new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip')),
        { headers: { 'Content-Type': 'application/wasm' } });
      (WebAssembly.instantiateStreaming ? WebAssembly.instantiateStreaming(code, imports)
        : code.arrayBuffer().then((buffer) => WebAssembly.instantiate(buffer, imports)))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => console.error('The program could not be loaded:', error));
      return {};
    };
  } else if (page.fromDisk) {
    $('served').hidden = false;
    Module.instantiateWasm = () => ({});  // never started
  } else if (WebAssembly.instantiateStreaming) {
    // The program's code is asked for as this script starts, not once the runtime below it has
    // been read; a server that names its type wrongly gets a second request, read whole.
    const code = fetch('ptrevok.wasm', { credentials: 'same-origin' });
    Module.instantiateWasm = (imports, receive) => {
      WebAssembly.instantiateStreaming(code, imports)
        .catch(() => fetch('ptrevok.wasm', { credentials: 'same-origin' })
          .then((response) => response.arrayBuffer())
          .then((bytes) => WebAssembly.instantiate(bytes, imports)))
        .then((result) => receive(result.instance, result.module))
        .catch((error) => console.error('The program could not be loaded:', error));
      return {};
    };
  }

  page.paint = (pointer, x, y, width, height) => {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, kFrameBytes);
    context.putImageData(new ImageData(pixels, 640, 350), 0, 0, x, y, width, height);
    page.draws++;
    if (page.firstFrameMs === null) {
      page.firstFrameMs = performance.now();
      keepForOffline();
    }
  };

  page.memoryBytes = () => HEAPU8.buffer.byteLength;

  // The cursor blinks here, not in the program: two images of its cell swapped on a timer, so a
  // blink costs one small copy and never wakes the program. It starts lit, as drawn. Where the
  // pupil asked for less motion it stands lit (the timer still counts its beats in `blinks`).
  const stillCursor = matchMedia('(prefers-reduced-motion: reduce)');
  const cursor = { timer: 0, lit: null, dark: null, x: 0, y: 0, on: true };
  const cellImage = (pointer, width, height) => new ImageData(
    new Uint8ClampedArray(HEAPU8.buffer.slice(pointer, pointer + width * height * 4)), width, height);
  page.cursor = (lit, dark, x, y, width, height, phaseMs) => {
    clearInterval(cursor.timer);
    Object.assign(cursor, {
      lit: cellImage(lit, width, height), dark: cellImage(dark, width, height), x, y, on: true,
    });
    cursor.timer = setInterval(() => {
      page.blinks++;
      if (stillCursor.matches && cursor.on) return;
      cursor.on = stillCursor.matches || !cursor.on;
      context.putImageData(cursor.on ? cursor.lit : cursor.dark, cursor.x, cursor.y);
      if (page.shown) page.shown.lit = cursor.on;
    }, phaseMs);
  };
  page.cursorOff = () => {
    clearInterval(cursor.timer);
    cursor.timer = 0;
  };

  // A null text: the screen's text is unchanged since it was last handed over.
  page.presented = (generation, text, lit, settled) => {
    page.shown = { generation, text: text === null ? page.shown.text : text, lit, settled };
  };

  // The live region: the lines a screen shows anew, said by a screen reader. A screen's lines go
  // in as one paragraph, its lines broken within it: a reader is told of nodes added at once in
  // an order of the browser's own, and one node is said whole, in its reading order.
  // The first words said tell a pupil whose reader still takes keys for itself how to hand them
  // on (Orca in its browse mode, NVDA in its own): said with the first screen, ahead of it.
  const spoken = $('spoken');
  const kFocusModeSaid = 'If a key you type gets no answer, press Insert and A together in Orca, ' +
    'or Insert and Space in NVDA, and type it again.';
  let firstSaid = true;
  page.say = (lines) => {
    const paragraph = document.createElement('p');
    if (firstSaid) lines = kFocusModeSaid + '\n' + lines;
    firstSaid = false;
    for (const line of lines.split('\n')) {
      if (line === '') continue;
      page.said.push(line);
      if (paragraph.firstChild) paragraph.append(document.createElement('br'));
      paragraph.append(line);
    }
    if (paragraph.firstChild) spoken.append(paragraph);
    while (spoken.childElementCount > kSaidKept) spoken.firstElementChild.remove();
    if (page.said.length > 10 * kSaidKept) page.said.splice(0, page.said.length - kSaidKept);
  };

  // The whole page goes full screen, so the on-screen keys stay beside the screen.
  page.toggleFullScreen = () => {
    // A refusal (no gesture, a frame that may not) leaves the page as it is.
    const refused = (error) => console.info('Full screen was refused:', error);
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(refused);
    } else {
      const whole = $('page');
      if (whole.requestFullscreen) whole.requestFullscreen().catch(refused);
    }
  };
  $('full').addEventListener('click', () => page.toggleFullScreen());

  // "For teachers" opens below the page's first view rather than taking room from the screen;
  // opened, its choices are scrolled into view.
  const teachers = $('teachers');
  teachers.addEventListener('toggle', () => {
    if (teachers.open) teachers.lastElementChild.scrollIntoView({ block: 'nearest' });
  });

  page.runStarted = () => {
    page.runs++;
    page.ended = false;
    $('ended').hidden = true;
    $('message').hidden = true;
  };
  // The end line is said as well as shown: a pupil who cannot see it must know how to go on.
  page.runEnded = (message) => {
    page.ended = true;
    $('message').textContent = message;
    $('message').hidden = message === '';
    $('ended').hidden = false;
    // Zoomed in, the end line can stand below the screen, out of view.
    $('ended').scrollIntoView({ block: 'nearest' });
    page.say(message + '\n' + $('ended').textContent);
  };

  // After one visit the page's files are kept, so it starts without a network; each later start
  // asks for the worker again (a first visit has just fetched it), and a new build's worker
  // fetches the new files for the next start. It is asked for once the first frame is up and the
  // page has loaded: on a first visit the worker keeps what the page fetched, and fetches the few
  // files the page did not (the manifest's icons), which would otherwise compete with the
  // program's own start.
  function keepForOffline() {
    if (page.fromDisk || !('serviceWorker' in navigator)) return;
    const kept = navigator.serviceWorker.controller !== null;
    const register = () => {
      navigator.serviceWorker.register('sw.js')
        .then((registration) => kept && registration.update())
        // Offline, or the browser keeps nothing: the page runs as it is.
        .catch((error) => console.info('The page is not kept for use offline:', error));
    };
    if (document.readyState === 'complete') {
      register();
    } else {
      addEventListener('load', register, { once: true });
    }
  }
  return Object.seal(page);
})();
