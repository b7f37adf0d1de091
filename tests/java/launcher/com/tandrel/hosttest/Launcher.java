package com.tandrel.hosttest;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

// Loads the test host through a class loader of its own, the way an app's
// classes are loaded: the system class loader cannot see them, so a native
// thread that looks a host class up with plain FindClass would miss it.
// Arguments: the host's class folder, the class to run, then its arguments.
public final class Launcher {
    public static void main(String[] args) throws Exception {
        URL classes = new File(args[0]).toURI().toURL();
        try (URLClassLoader app = new URLClassLoader(new URL[] {classes}, ClassLoader.getPlatformClassLoader())) {
            Class<?> test = Class.forName("com.tandrel.hosttest." + args[1], true, app);
            Method main = test.getMethod("main", String[].class);
            String[] rest = java.util.Arrays.copyOfRange(args, 2, args.length);
            main.invoke(null, (Object) rest);
        }
    }
}
