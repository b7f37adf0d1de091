package com.tandrel.hosttest;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;

// What the game stored in a data folder, read the way the tests need it.
final class SavedSettings {
    // The value stored under key in the folder's settings file, or null.
    static String value(File data, String key) throws Exception {
        File f = new File(data, "UserDefault.xml");
        if (!f.exists()) return null;
        for (String line : Files.readAllLines(f.toPath(), StandardCharsets.UTF_8)) {
            String[] parts = line.split(" ");
            if (parts.length == 3 && parts[1].equals(key)) return parts[2];
        }
        return null;
    }
}
