// The site is built without the in-memory file system (it reads and saves
// only the files the browser's pickers or its upload button give it, through
// the browser). Without it, emscripten's open() would answer with
// descriptor 0 as if it had opened the file; here it fails as on a system
// without files, so that any other path is a failure the learner is told of,
// never an empty file read or a save that went nowhere.
mergeInto(LibraryManager.library, {
  __syscall_open: function () { return -{{{ cDefine("ENOSYS") }}}; },
});
