// A library that does nothing, to be put where the program must not load libraries from.

extern "C" __declspec(dllexport) int quillmarkProbe() {
    return 1;
}
