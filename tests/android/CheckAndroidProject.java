import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.xml.parsers.DocumentBuilderFactory;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/**
 * What can be checked of android/ without the Android tools: the manifest
 * parses and says what the game needs, the Gradle files are well formed and
 * name what the build needs, the wrapper is pinned, and the shrinker keeps
 * what JNI reaches. Run as: java CheckAndroidProject.java ANDROID_DIR
 */
public class CheckAndroidProject {
    static final List<String> faults = new ArrayList<>();

    static void expect(boolean ok, String fault) {
        if (!ok) faults.add(fault);
    }

    public static void main(String[] args) throws Exception {
        Path dir = Path.of(args[0]);
        manifest(dir.resolve("app/src/main/AndroidManifest.xml"));
        for (String f : new String[] {"settings.gradle", "build.gradle", "app/build.gradle"})
            balanced(dir.resolve(f));
        gradle(dir);
        wrapper(dir.resolve("gradle/wrapper/gradle-wrapper.properties"));
        proguard(dir.resolve("app/proguard-rules.pro"));
        if (!faults.isEmpty()) {
            for (String f : faults) System.out.println("FAULT: " + f);
            System.exit(1);
        }
        System.out.println("android project: manifest, Gradle files, wrapper and keep rules check out");
    }

    static final String NS = "http://schemas.android.com/apk/res/android";

    static void manifest(Path file) throws Exception {
        DocumentBuilderFactory f = DocumentBuilderFactory.newInstance();
        f.setNamespaceAware(true);
        f.setFeature("http://apache.org/xml/features/disallow-doctype-decl", true);
        Document doc = f.newDocumentBuilder().parse(file.toFile());
        NodeList activities = doc.getElementsByTagName("activity");
        expect(activities.getLength() == 1, "the manifest declares " + activities.getLength() + " activities, not one");
        if (activities.getLength() == 0) return;
        Element a = (Element) activities.item(0);
        expect(a.getAttributeNS(NS, "name").equals("com.monsterarena.host.GameActivity"),
               "the activity is not com.monsterarena.host.GameActivity (bridge.json's hostActivity)");
        List<String> changes = List.of(a.getAttributeNS(NS, "configChanges").split("\\|"));
        for (String c : new String[] {"orientation", "screenSize", "keyboard", "keyboardHidden"})
            expect(changes.contains(c), "configChanges lacks " + c + ": the activity would be recreated");
        expect(a.getAttributeNS(NS, "screenOrientation").toLowerCase().contains("landscape"), "the activity is not landscape");
        expect(a.getAttributeNS(NS, "exported").equals("true"), "the launcher activity is not exported");
        boolean launcher = false;
        NodeList cats = a.getElementsByTagName("category");
        for (int i = 0; i < cats.getLength(); i++)
            launcher |= ((Element) cats.item(i)).getAttributeNS(NS, "name").equals("android.intent.category.LAUNCHER");
        expect(launcher, "the activity is not the launcher's");
        boolean gles3 = false;
        NodeList features = doc.getElementsByTagName("uses-feature");
        for (int i = 0; i < features.getLength(); i++)
            gles3 |= ((Element) features.item(i)).getAttributeNS(NS, "glEsVersion").equals("0x00030000");
        expect(gles3, "the manifest does not ask for OpenGL ES 3.0");
        String theme = ((Element) doc.getElementsByTagName("application").item(0)).getAttributeNS(NS, "theme");
        expect(theme.contains("Fullscreen"), "the application's theme is not full screen");
    }

    /** Brackets pair up outside strings and comments: a Groovy file that parses as far as its shape goes. */
    static void balanced(Path file) throws Exception {
        String s = Files.readString(file);
        StringBuilder stack = new StringBuilder();
        int line = 1;
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c == '\n') line++;
            if (c == '/' && i + 1 < s.length() && s.charAt(i + 1) == '/') {
                while (i < s.length() && s.charAt(i) != '\n') i++;
                line++;
                continue;
            }
            if (c == '/' && i + 1 < s.length() && s.charAt(i + 1) == '*') {
                int end = s.indexOf("*/", i + 2);
                expect(end >= 0, file + ": an unclosed comment");
                if (end < 0) return;
                i = end + 1;
                continue;
            }
            if (c == '\'' || c == '"') {
                int j = i + 1;
                while (j < s.length() && s.charAt(j) != c && s.charAt(j) != '\n') j += s.charAt(j) == '\\' ? 2 : 1;
                expect(j < s.length() && s.charAt(j) == c, file + ":" + line + ": an unclosed string");
                i = j;
                continue;
            }
            if ("({[".indexOf(c) >= 0) stack.append(c);
            int close = ")}]".indexOf(c);
            if (close >= 0) {
                boolean ok = stack.length() > 0 && stack.charAt(stack.length() - 1) == "({[".charAt(close);
                expect(ok, file + ":" + line + ": an unmatched '" + c + "'");
                if (!ok) return;
                stack.setLength(stack.length() - 1);
            }
        }
        expect(stack.length() == 0, file + ": " + stack.length() + " bracket(s) left open");
    }

    /** The body of the first block `name {` in s, or null. */
    static String block(String s, String name) {
        Matcher m = Pattern.compile("(^|\\s)" + Pattern.quote(name) + "\\s*\\{").matcher(s);
        if (!m.find()) return null;
        int depth = 1, i = m.end();
        for (; i < s.length() && depth > 0; i++) {
            if (s.charAt(i) == '{') depth++;
            if (s.charAt(i) == '}') depth--;
        }
        return s.substring(m.end(), i - 1);
    }

    static void gradle(Path dir) throws Exception {
        String settings = Files.readString(dir.resolve("settings.gradle"));
        expect(settings.contains("include ':app'"), "settings.gradle does not include the app module");
        String app = Files.readString(dir.resolve("app/build.gradle"));
        expect(app.contains("id 'com.android.application'"), "app/build.gradle does not apply the Android application plugin");
        String android = block(app, "android");
        expect(android != null, "app/build.gradle has no android block");
        if (android == null) return;
        String config = block(android, "defaultConfig");
        expect(config != null, "no defaultConfig block");
        if (config == null) return;
        Matcher min = Pattern.compile("minSdk\\s+(\\d+)").matcher(config);
        Matcher target = Pattern.compile("targetSdk\\s+(\\d+)").matcher(config);
        expect(min.find(), "no minSdk");
        expect(target.find(), "no targetSdk");
        String ndk = block(config, "ndk");
        expect(ndk != null && ndk.contains("abiFilters") && ndk.contains("arm64-v8a"), "no ABI list with arm64-v8a");
        String cmake = block(config, "cmake");
        expect(cmake != null && cmake.contains("targets 'main'"), "the native build does not build libmain.so");
        expect(cmake != null && cmake.contains("-DMA_BUILD_TESTS=OFF"), "the native build configures the tests");
        String outer = block(android.replace(config, ""), "externalNativeBuild");
        expect(outer != null && outer.contains("CMakeLists.txt"), "externalNativeBuild names no CMakeLists.txt");
        expect(android.contains("ndkVersion"), "no NDK version named");
        expect(app.contains("useLegacyPackaging false"), "native libraries are not stored page-aligned");
        expect(app.contains("proguard-rules.pro"), "the release build does not use the keep rules");
        Path top = dir.resolve("../CMakeLists.txt");
        expect(Files.exists(top), "the repository's CMakeLists.txt is not where app/build.gradle looks");
    }

    static void wrapper(Path file) throws Exception {
        String s = Files.readString(file);
        expect(Pattern.compile("distributionUrl=https\\\\://services\\.gradle\\.org/distributions/gradle-[0-9.]+-bin\\.zip").matcher(s).find(),
               "the wrapper names no Gradle distribution");
        expect(Pattern.compile("distributionSha256Sum=[0-9a-f]{64}").matcher(s).find(),
               "the wrapper does not pin the distribution's checksum");
    }

    static void proguard(Path file) throws Exception {
        String s = Files.readString(file);
        String keep = block(s, "-keep class com.monsterarena.host.GameActivity");
        expect(keep != null, "no keep rule for the host activity");
        if (keep != null) {
            expect(keep.contains("currentActivity"), "the keep rule drops currentActivity (read by reflection)");
            expect(keep.contains("native void sendGameMessage"), "the keep rule drops sendGameMessage");
            expect(keep.contains("public <methods>"), "the keep rule drops the methods the game calls by name");
        }
        expect(s.contains("native <methods>"), "native methods are not kept by name");
        expect(s.contains("-keep class org.libsdl.app.**"), "SDL's Java side is not kept");
    }
}
