package com.monsterarena.host;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;

/**
 * A host activity for the tests: every method the game calls, each recording
 * its call with the argument types it was declared with, the activity that got
 * it and the thread it came on. It answers a rewarded video the way a phone's
 * advert SDK does: with reports from a thread of its own.
 */
public class GameActivity {
    private static int made = 0;  // before the first activity is made

    /** Where the game finds the activity (bridge.json, "hostActivity"). */
    public static GameActivity currentActivity = new GameActivity();

    /** The game registers this; reports wait in its inbox for the main thread. */
    public static native void sendGameMessage(String object, String method, String text);

    private static final List<String> calls = new ArrayList<>();
    private static final List<Thread> answering = new ArrayList<>();

    /** What getChannel answers. */
    public static String channel = "xiaomi";
    /** The message of the rewarded video's completion report. */
    public static String completionMessage = "done \u0000 \uD83D\uDE00";

    public final int number;
    public boolean finished;

    public GameActivity() {
        number = ++made;
    }

    private static WeakReference<GameActivity> previous = new WeakReference<>(null);

    /** A fresh host for the next test: its threads done, activity 1 again, nothing recorded. */
    public static void reset() throws InterruptedException {
        awaitAnswers();
        synchronized (GameActivity.class) {
            made = 0;
            currentActivity = new GameActivity();
            previous = new WeakReference<>(null);
            calls.clear();
            channel = "xiaomi";
        }
    }

    /** A new activity object, as Android makes when it recreates the activity. */
    public static void recreate() {
        previous = new WeakReference<>(currentActivity);
        currentActivity = new GameActivity();
    }

    /** Whether the activity that recreate() replaced is gone once nothing holds it. */
    public static boolean previousCollected() {
        // A full collection clears weak references to what nothing else holds.
        for (int i = 0; i < 5 && previous.get() != null; i++) System.gc();
        return previous.get() == null;
    }

    /** Live Java threads with this name. */
    public static int liveThreadsNamed(String name) {
        int n = 0;
        for (Thread t : Thread.getAllStackTraces().keySet())
            if (t.getName().equals(name)) n++;
        return n;
    }

    /** Every call so far, oldest first, and forgets them. */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    /** Waits until every answering thread has sent its reports. */
    public static void awaitAnswers() throws InterruptedException {
        List<Thread> threads;
        synchronized (GameActivity.class) {
            threads = new ArrayList<>(answering);
            answering.clear();
        }
        for (Thread t : threads) t.join();
    }

    /** Sends the reports from a thread of the host's own, in order. */
    public static synchronized void answerFromThread(final String[] methods, final String[] texts) {
        Thread t = new Thread(() -> {
            for (int i = 0; i < methods.length; i++) sendGameMessage("SDKManager", methods[i], texts[i]);
        }, "host-ui");
        answering.add(t);
        t.start();
    }

    /** Printable: characters outside ASCII as their UTF-16 code units. */
    static String escaped(String s) {
        StringBuilder b = new StringBuilder();
        for (char c : s.toCharArray()) {
            if (c < 0x20 || c > 0x7e) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.toString();
    }

    private void record(String method, Object... args) {
        StringBuilder b = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) b.append(", ");
            if (args[i] instanceof String) b.append("String \"").append(escaped((String) args[i])).append('"');
            else b.append("int ").append(args[i]);
        }
        b.append(") on ").append(number);
        if (!Thread.currentThread().getName().equals("main")) b.append(" from ").append(Thread.currentThread().getName());
        synchronized (GameActivity.class) {
            calls.add(b.toString());
        }
    }

    static String report(String type, int param, String msg) {
        return "{\"type\":\"" + type + "\",\"param\":\"" + param + "\",\"msg\":" + jsonQuote(msg) + "}";
    }

    /** As a JSON writer quotes: control characters escaped, the rest as it is. */
    static String jsonQuote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    // ---- start-up, slots, quitting, toasts, dialogs, identity check, jump
    public String getChannel() { record("getChannel"); return channel; }
    public void initWaterFallBannerAd(String adId, String openId, int param, int limit) { record("initWaterFallBannerAd", adId, openId, param, limit); }
    public void initWaterFallPatchAd(String adId, String openId, int param, int limit) { record("initWaterFallPatchAd", adId, openId, param, limit); }
    public void initWaterFallRewardAd(String adId, String openId, int param, int limit) { record("initWaterFallRewardAd", adId, openId, param, limit); }
    public void initWaterFallFloatIconAd(String adId, String openId, int param, int limit) { record("initWaterFallFloatIconAd", adId, openId, param, limit); }
    public void initWaterFallInterstitialAd(String adId, String openId, int param, int limit) { record("initWaterFallInterstitialAd", adId, openId, param, limit); }
    public void onQuitGame() { record("onQuitGame"); }
    public void showToast(String text) { record("showToast", text); }
    public void showPrivacyDialog(int type) { record("showPrivacyDialog", type); }
    public void verified() { record("verified"); }
    public void jump(int type) { record("jump", type); }
    public void tdEvent(String evtId, String desc) { record("tdEvent", evtId, desc); }
    public void finish() { record("finish"); finished = true; }

    // ---- adverts
    public void showBanner(int param) { record("showBanner", param); }
    public void closeBanner(int param) { record("closeBanner", param); }
    public void showNativeBanner(int param) { record("showNativeBanner", param); }
    public void closeNativeBanner(int param) { record("closeNativeBanner", param); }
    public void showInterstitialAd(int param) { record("showInterstitialAd", param); }
    public void showRewardVideo(int param) { record("showRewardVideo", param); }
    public void showFullVideo(int param) { record("showFullVideo", param); }
    public void showNativeInterstitialAd(int param) { record("showNativeInterstitialAd", param); }
    public void showSplashAd() { record("showSplashAd"); }
    public void showMultipleNativeInterstitialAd(int param) { record("showMultipleNativeInterstitialAd", param); }
    public void showNativePatch(int param) { record("showNativePatch", param); }
    public void closeNativePatch(int param) { record("closeNativePatch", param); }
    public void showWaterFallBannerAd(int param) { record("showWaterFallBannerAd", param); }
    public void closeWaterFallBannerAd(int param) { record("closeWaterFallBannerAd", param); }
    public void showWaterFallInterstitialAd(int param) { record("showWaterFallInterstitialAd", param); }
    public void showWaterFallPatchAd(int param) { record("showWaterFallPatchAd", param); }
    public void closeWaterFallPatchAd(int param) { record("closeWaterFallPatchAd", param); }
    public void showWaterFallFloatIconAd(int param) { record("showWaterFallFloatIconAd", param); }
    public void closeWaterFallFloatIconAd(int param) { record("closeWaterFallFloatIconAd", param); }

    /** The rewarded video plays to its end, and the SDK says so from its own thread. */
    public void showWaterFallRewardAd(int param) {
        record("showWaterFallRewardAd", param);
        answerFromThread(
            new String[] {"onAdReady", "onAdShow", "onAdComplete", "onAdClose"},
            new String[] {"ready \u0000 \uD83D\uDE00", report("rewardVideo", param, "shown"),
                          report("rewardVideo", param, completionMessage), report("rewardVideo", param, "closed")});
    }
}
