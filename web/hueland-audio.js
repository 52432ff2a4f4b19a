// The page's sound: a Web Audio context, made and resumed inside the first touch, click or
// key press (browsers start sound only from a gesture), fed each frame with the game's own
// mixed samples as short buffers scheduled back to back. window.huelandAudio reports its
// state for the tests.

mergeInto(LibraryManager.library, {
  $HLA__postset: 'HLA.listen();',
  $HLA: {
    context: null,
    rate: 48000,
    next: 0,
    // Seconds kept ahead beyond the game's lead: a slow phone's frames run the queue dry, and
    // each time it does, a little more is kept, up to a fifth of a second more.
    extra: 0,
    lastAsked: 0,
    frames: 0,
    peak: 0,
    wake: function () {
      try {
        if (!HLA.context) {
          var Context = window.AudioContext || window.webkitAudioContext;
          if (!Context) return;
          HLA.context = new Context({ sampleRate: HLA.rate });
        }
        if (HLA.context.state !== 'running') HLA.context.resume();
      } catch (e) {
        console.log('hueland: no sound (' + e + '); playing silent');
        HLA.context = null;
      }
    },
    listen: function () {
      if (typeof window === 'undefined') return;
      // A finger is a gesture only where it lifts (and the game keeps the click that would
      // follow), so the ends of a touch wake the sound too.
      ['pointerdown', 'pointerup', 'touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (kind) {
        window.addEventListener(kind, HLA.wake, { capture: true, passive: true });
      });
      window.huelandAudio = {
        state: function () { return HLA.context ? HLA.context.state : 'none'; },
        frames: function () { return HLA.frames; },
        peak: function () { return HLA.peak; },
        extra: function () { return HLA.extra; },
      };
    },
  },

  // Frames the game should mix now to keep about `lead` seconds scheduled; -1 while nothing
  // can be scheduled (no context, or one not running), when the game mixes the frame unheard.
  hlweb_audio_wanted__deps: ['$HLA'],
  hlweb_audio_wanted: function (lead, most) {
    var ctx = HLA.context;
    if (!ctx || ctx.state !== 'running') return -1;
    var now = ctx.currentTime;
    if (HLA.next < now + 0.01) {
      // Dry after a frame, not after a hidden page's long pause.
      if (HLA.next > 0 && now - HLA.lastAsked < 1) HLA.extra = Math.min(0.2, HLA.extra + 0.05);
      HLA.next = now + 0.02;
    }
    HLA.lastAsked = now;
    var frames = Math.floor((now + lead + HLA.extra - HLA.next) * HLA.rate);
    return Math.max(0, Math.min(most, frames));
  },

  // Schedules `frames` frames of interleaved stereo floats at `ptr` after what is scheduled.
  hlweb_audio_submit__deps: ['$HLA'],
  hlweb_audio_submit: function (ptr, frames) {
    var ctx = HLA.context;
    if (!ctx || frames <= 0) return;
    var buffer = ctx.createBuffer(2, frames, HLA.rate);
    var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    var base = ptr >> 2;
    for (var i = 0; i < frames; ++i) {
      var l = HEAPF32[base + 2 * i], r = HEAPF32[base + 2 * i + 1];
      left[i] = l;
      right[i] = r;
      var a = l < 0 ? -l : l;
      if (a > HLA.peak) HLA.peak = a;
    }
    var source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.start(HLA.next);
    HLA.next += frames / HLA.rate;
    HLA.frames += frames;
  },
});
