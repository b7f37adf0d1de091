package com.tandrel.utils;

import java.util.ArrayList;
import java.util.List;

// The test host's request receiver: records every request text.
public final class JniUtils {
    public static final List<String> requests = new ArrayList<>();
    public static final List<String> threads = new ArrayList<>();

    // Run inside each request, as a host's handler would (null: none).
    public static volatile Runnable handler;

    public static void callJni(String text) {
        synchronized (JniUtils.class) {
            requests.add(text);
            threads.add(Thread.currentThread().getName());
        }
        Runnable h = handler;
        if (h != null) h.run();
    }

    // Exported by the game library. The flags are ints (nonzero = true).
    public static native void setADFrequency(int value);
    public static native void setIsHidden(int value);
    public static native void setIsHiddenAD(int value);
    public static native void setIsKTPLAY(int value);
    public static native void setShareAddCoinPic(int value);
    public static native void addShareScore(int value);
}
