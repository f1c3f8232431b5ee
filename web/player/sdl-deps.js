// SDL's audio calls these from its inline JavaScript, which pulls in no library function by itself: this
// entry, linked in by name, brings them along.
mergeInto(LibraryManager.library, {
  cashvan_sdl_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  cashvan_sdl_deps: function () {},
});
