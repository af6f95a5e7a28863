// The microphone for a family's own words: when the game starts a voice take
// (engine/media/VoiceRecorder), it calls Module.littleWordsMicrophone.start();
// this asks the browser for the microphone (its permission prompt), then
// sends what it hears to the game's recorder as mono float samples at the
// audio context's rate, so trimming, the level, the 5 s limit and the Ogg
// encoding are the game's own, the same as on the desktop.
//
// What the game hears back (functions the game exports):
//   _lw_microphone_opened(rate)            the microphone is open and sending
//   _lw_microphone_samples(pointer, count) `count` samples in the game's memory
//   lw_microphone_failed(kind, reason)     1: refused, 2: no microphone, 0: other
// window.lwPage.microphone mirrors the state ('idle', 'asking', 'open',
// 'failed') and the last reason, for tests.
'use strict';

(function () {
  const Module = window.Module;
  if (!Module) return;
  const page = (window.lwPage = window.lwPage || {});
  const state = (page.microphone = { state: 'idle', reason: null, rate: 0, sent: 0 });
  // Samples a block: about 85 ms at 48 kHz, so the game's meter moves
  // smoothly and a block never waits long.
  const kBlock = 4096;

  let session = null;

  function release(s) {
    if (!s) return;
    if (s.node) {
      s.node.onaudioprocess = null;
      try { s.node.disconnect(); } catch (e) { /* already gone */ }
    }
    if (s.source) {
      try { s.source.disconnect(); } catch (e) { /* already gone */ }
    }
    if (s.stream) s.stream.getTracks().forEach((t) => t.stop());
    // SDL's own context plays the game's sound: it stays.
    if (s.context && s.ownContext) s.context.close().catch(() => {});
    if (s.buffer && Module._free) Module._free(s.buffer);
  }

  function fail(s, kind, reason) {
    if (session !== s) return;
    session = null;
    release(s);
    state.state = 'failed';
    state.reason = reason;
    console.warn('warning: ' + reason);
    Module.ccall('lw_microphone_failed', null, ['number', 'string'], [kind, reason]);
  }

  function feed(s, samples) {
    if (session !== s || !Module._lw_microphone_samples) return;
    if (s.bufferSize < samples.length) {
      if (s.buffer) Module._free(s.buffer);
      s.buffer = Module._malloc(samples.length * 4);
      s.bufferSize = s.buffer ? samples.length : 0;
      if (!s.buffer) return;
    }
    // The game's memory may have grown since the last block: its view is
    // taken afresh each time.
    Module.HEAPF32.set(samples, s.buffer >> 2);
    Module._lw_microphone_samples(s.buffer, samples.length);
    state.sent += samples.length;
  }

  function opened(s, stream) {
    s.stream = stream;
    const shared = Module.SDL2 && Module.SDL2.audioContext;
    const Context = window.AudioContext || window.webkitAudioContext;
    s.context = shared || new Context();
    s.ownContext = !shared;
    if (s.context.state === 'suspended') s.context.resume().catch(() => {});
    s.source = s.context.createMediaStreamSource(stream);
    s.node = s.context.createScriptProcessor(kBlock, 1, 1);
    s.node.onaudioprocess = (event) => feed(s, event.inputBuffer.getChannelData(0));
    s.source.connect(s.node);
    // A processor only runs when it leads somewhere; it writes silence.
    s.node.connect(s.context.destination);
    stream.getAudioTracks().forEach((track) => {
      track.onended = () => fail(s, 0, 'The microphone stopped (it was unplugged or taken by another page)');
    });
    state.state = 'open';
    state.rate = s.context.sampleRate;
    Module._lw_microphone_opened(s.context.sampleRate);
  }

  function refused(s, error) {
    const name = (error && error.name) || '';
    if (name === 'NotAllowedError' || name === 'PermissionDeniedError' || name === 'SecurityError')
      fail(s, 1, 'The microphone was not allowed (the browser asks once; its site settings can allow it)');
    else if (name === 'NotFoundError' || name === 'DevicesNotFoundError' || name === 'OverconstrainedError')
      fail(s, 2, 'There is no microphone');
    else fail(s, 0, 'The microphone could not be opened: ' + ((error && error.message) || name || 'no reason given'));
  }

  Module.littleWordsMicrophone = {
    start() {
      release(session);
      const s = (session = { stream: null, context: null, ownContext: false, source: null, node: null, buffer: 0, bufferSize: 0 });
      state.state = 'asking';
      state.reason = null;
      state.sent = 0;
      const devices = navigator.mediaDevices;
      if (!devices || !devices.getUserMedia) {
        // Browsers give the microphone only to secure pages (https:// or
        // the machine itself).
        setTimeout(() => fail(s, 2, 'This page cannot use a microphone (it needs a secure https:// address)'), 0);
        return;
      }
      devices
        .getUserMedia({ audio: { channelCount: 1, echoCancellation: true, noiseSuppression: true }, video: false })
        .then((stream) => {
          if (session !== s) {
            stream.getTracks().forEach((t) => t.stop());
            return;
          }
          try {
            opened(s, stream);
          } catch (error) {
            fail(s, 0, 'The microphone could not be opened: ' + error.message);
          }
        })
        .catch((error) => refused(s, error));
    },
    stop() {
      const s = session;
      session = null;
      release(s);
      if (state.state !== 'failed') state.state = 'idle';
    },
  };
})();
