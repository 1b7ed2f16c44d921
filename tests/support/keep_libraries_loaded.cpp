// Preloaded into the program under test in sanitizer builds: dlclose() does
// nothing, so every library stays mapped until exit.
//
// glfwTerminate() makes Mesa unload its DRI driver. Blocks the driver still
// points to from its globals then look leaked to LeakSanitizer, and their
// allocation frames lie in unmapped code that it cannot name, so no
// suppression can match them. With the driver kept, they are reachable again,
// and a real leak inside it is reported under its own library name.
extern "C" int dlclose(void*) { return 0; }
