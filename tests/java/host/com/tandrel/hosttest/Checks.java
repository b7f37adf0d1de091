package com.tandrel.hosttest;

import com.tandrel.heartpuzzle.GameRenderer;

// What the JVM test programs share: named checks that report and count, frames
// at the game's 60 a second, and the closing verdict as the exit status.
final class Checks {
    private static int failures = 0;

    private Checks() {}

    static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    static void frames(int n) {
        for (int i = 0; i < n; i++) GameRenderer.nativeDrawFrame(1f / 60);
    }

    static void finish() {
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
