// The page around the program: the canvas, full screen, the line shown when a run has ended,
// tones through Web Audio and the page's storage for PTREVOK.CFG. The program calls in through
// Module.ptrevokPage; nothing here runs while the program waits for a key.
Module.ptrevokPage = (function () {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endedLine = document.getElementById('ended');
  const messageLine = document.getElementById('message');
  const kFrameBytes = 640 * 350 * 4;
  const kToneLogLimit = 1000;

  const page = {
    wake: null,
    timer: 0,
    firstFrameMs: null,  // performance.now() when the first screen was drawn
    draws: 0,
    shown: null,         // what the canvas shows: generation, text, lit cursor, settled
    runs: 0,
    ended: false,
    tones: [],           // as scheduled: frequency, start and length on the audio clock
    audio: null,
    volume: null,
    nextToneStart: 0,
    sounding: new Set(),
  };

  page.draw = (pointer, x, y, width, height) => {
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, pointer, kFrameBytes);
    context.putImageData(new ImageData(pixels, 640, 350), 0, 0, x, y, width, height);
    page.draws++;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  };

  page.memoryBytes = () => HEAPU8.buffer.byteLength;

  // The cursor blinks here, not in the program: two images of its cell swapped on a timer, so a
  // blink costs one small copy and never wakes the program. It starts lit, as drawn.
  const cursor = { timer: 0, lit: null, dark: null, x: 0, y: 0, on: true };
  const cellImage = (pointer, width, height) => new ImageData(
    new Uint8ClampedArray(HEAPU8.buffer.slice(pointer, pointer + width * height * 4)), width, height);
  page.cursor = (lit, dark, x, y, width, height, phaseMs) => {
    clearInterval(cursor.timer);
    Object.assign(cursor, {
      lit: cellImage(lit, width, height), dark: cellImage(dark, width, height), x, y, on: true,
    });
    cursor.timer = setInterval(() => {
      cursor.on = !cursor.on;
      context.putImageData(cursor.on ? cursor.lit : cursor.dark, cursor.x, cursor.y);
      if (page.shown) page.shown.lit = cursor.on;
    }, phaseMs);
  };
  page.cursorOff = () => {
    clearInterval(cursor.timer);
    cursor.timer = 0;
  };

  page.presented = (generation, text, lit, settled) => {
    page.shown = { generation, text, lit, settled };
  };

  // Browsers start audio only after a gesture; until then tones are dropped, and nothing waits.
  page.tone = (freq, seconds) => {
    const audio = page.audio;
    if (!audio || audio.state !== 'running') return;
    const start = Math.max(audio.currentTime, page.nextToneStart);
    page.nextToneStart = start + seconds;
    page.tones.push({ freq, start, length: seconds });
    if (page.tones.length > kToneLogLimit) page.tones.shift();
    if (freq <= 0) return;
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    oscillator.frequency.value = freq;
    oscillator.connect(page.volume);
    oscillator.start(start);
    oscillator.stop(start + seconds);
    page.sounding.add(oscillator);
    oscillator.onended = () => page.sounding.delete(oscillator);
  };

  page.silence = () => {
    for (const oscillator of page.sounding) {
      try { oscillator.stop(); } catch (error) { /* already stopped */ }
    }
    page.sounding.clear();
    page.nextToneStart = 0;
  };

  const unlockAudio = () => {
    if (!page.audio) {
      const AudioContext = window.AudioContext || window.webkitAudioContext;
      if (!AudioContext) return;
      page.audio = new AudioContext();
      page.volume = page.audio.createGain();
      page.volume.gain.value = 0.08;
      page.volume.connect(page.audio.destination);
    }
    if (page.audio.state !== 'running') page.audio.resume().catch(() => {});
  };
  addEventListener('keydown', unlockAudio, true);
  addEventListener('pointerdown', unlockAudio, true);

  const toggleFullScreen = () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      const box = document.getElementById('display');
      if (box.requestFullscreen) box.requestFullscreen().catch(() => {});
    }
  };
  addEventListener('keydown', (event) => {
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) toggleFullScreen();
    }
  }, true);
  document.getElementById('full').addEventListener('click', (event) => {
    event.currentTarget.blur();  // Enter and the space bar belong to the program
    toggleFullScreen();
  });

  page.runStarted = () => {
    page.runs++;
    page.ended = false;
    endedLine.hidden = true;
    messageLine.hidden = true;
  };
  page.runEnded = (message) => {
    page.ended = true;
    messageLine.textContent = message;
    messageLine.hidden = message === '';
    endedLine.hidden = false;
  };

  // PTREVOK.CFG lives in the page's own storage (IndexedDB), loaded before the program starts.
  const keepStorage = () => FS.syncfs(false, (error) => {
    if (error) console.warn('PTREVOK.CFG not kept:', error);
  });
  for (const button of document.querySelectorAll('[data-entry-style]')) {
    button.addEventListener('click', (event) => {
      event.currentTarget.blur();
      FS.writeFile('/save/PTREVOK.CFG', ' ' + button.dataset.entryStyle + ' \r\n');
      keepStorage();
      document.getElementById('chosen').textContent =
        'Saved: ' + button.textContent + ', from the next start of the program.';
    });
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    addRunDependency('ptrevok-storage');
    FS.syncfs(true, (error) => {
      if (error) console.warn('PTREVOK.CFG not loaded:', error);
      removeRunDependency('ptrevok-storage');
    });
  });
  return page;
})();
