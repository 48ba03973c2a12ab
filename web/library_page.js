// Runtime pieces that SDL's own JavaScript (its Web Audio and gamepad code)
// calls without asking the linker for them: the game keeps them in through
// ma_page_runtime(), which the client calls once.
mergeInto(LibraryManager.library, {
  ma_page_runtime__deps: ["$autoResumeAudioContext", "$dynCall"],
  ma_page_runtime: function () {},
});
