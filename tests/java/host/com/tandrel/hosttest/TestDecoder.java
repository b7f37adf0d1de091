package com.tandrel.hosttest;

// The game's MP3 files decoded as the library's mixer decodes them (a
// test-only library): 44.1 kHz interleaved stereo shorts, null when unreadable.
public final class TestDecoder {
    public static native short[] decode(String path);
}
