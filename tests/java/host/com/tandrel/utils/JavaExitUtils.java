package com.tandrel.utils;

import java.util.ArrayList;
import java.util.List;

// The test host's exit question: records each one instead of asking.
public final class JavaExitUtils {
    public static final List<String[]> dialogs = new ArrayList<>();

    public static synchronized void showTipDialog(String title, String message, boolean flag) {
        dialogs.add(new String[] {title, message, Boolean.toString(flag)});
    }
}
