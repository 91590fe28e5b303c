// The page's side of the game, run inside the game's script before it starts: saved progress kept in IndexedDB,
// sound started by the first touch and stilled while the tab is hidden, and the browser's vibration for haptics.

Module.preRun = Module.preRun || [];

// Saved progress: the SQLite file lives in the page's memory under /persist, and IndexedDB keeps a copy of that
// folder. The game starts only once the copy from the last visit is back in place.
Module.preRun.push(function () {
  FS.mkdir('/persist');
  FS.mount(IDBFS, {}, '/persist');
  ENV.XDG_DATA_HOME = '/persist';
  addRunDependency('persist');
  FS.syncfs(true, function (err) {
    if (err) console.error('Saved progress could not be read from IndexedDB: ' + err);
    removeRunDependency('persist');
  });
});

// Every commit the store makes asks for a copy; the copy starts once the frame that made it is over, one copy at a
// time, and commits made while one runs are all taken by the next. So what a killed tab can lose is what was
// committed since the last copy began: the copy in flight and the frame before it.
Module.storeSync = (function () {
  // dirty: committed since the last copy began. A tab that wrote nothing never copies, so a stale tab being hidden
  // or closed cannot put back an older store over what another tab saved.
  var state = { running: false, again: false, queued: false, dirty: false, copies: 0, lastMs: 0, waiters: [] };
  function settled() {
    return !state.running && !state.again && !state.queued;
  }
  function copy() {
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    state.dirty = false;
    var started = performance.now();
    FS.syncfs(false, function (err) {
      state.running = false;
      if (err) {
        console.error('Saved progress could not be written to IndexedDB: ' + err);
      } else {
        state.copies++;
        state.lastMs = performance.now() - started;
      }
      if (state.again) {
        state.again = false;
        copy();
      } else if (settled()) {
        state.waiters.splice(0).forEach(function (resolve) { resolve(); });
      }
    });
  }
  Module.onStoreCommit = function () {
    state.dirty = true;
    if (!state.queued) {
      state.queued = true;
      queueMicrotask(function () {
        state.queued = false;
        copy();
      });
    }
  };
  // Hidden may be the last the page hears before it is killed: copy what is not copied yet at once.
  function copyIfDirty() {
    if (state.dirty) copy();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') copyIfDirty();
  });
  window.addEventListener('pagehide', copyIfDirty);
  return {
    state: state,
    // Resolves once every commit so far is in IndexedDB.
    settled: function () {
      return settled() ? Promise.resolve() : new Promise(function (resolve) { state.waiters.push(resolve); });
    },
  };
})();

// Sound: browsers let a page start audio only from a user's touch, click or key.
(function () {
  function context() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function resume() {
    var audio = context();
    if (audio && audio.state === 'suspended' && document.visibilityState === 'visible') audio.resume();
  }
  ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resume, { capture: true });
  });
  document.addEventListener('visibilitychange', function () {
    var audio = context();
    if (!audio) return;
    if (document.visibilityState === 'hidden') audio.suspend();
    else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive) audio.resume();
  });
})();

// Haptics: the browser's vibration, where it has one, once the user has touched the page (before that the call
// is refused with a console complaint).
Module.vibrate = function (milliseconds) {
  if (typeof navigator.vibrate !== 'function') return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate(milliseconds);
};
