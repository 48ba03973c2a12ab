package com.monsterarena.host;

import android.os.Bundle;
import android.view.View;
import android.widget.Toast;

import org.libsdl.app.SDLActivity;

/**
 * The host application's activity: SDL's activity, which runs the game's
 * native library, plus the host's side of the bridge. The game calls the
 * public methods below by name through JNI on its own thread (SDL's); each one
 * that touches the UI or an advert SDK hands its work to the UI thread. The
 * host reports back through sendGameMessage, from any thread.
 */
public class GameActivity extends SDLActivity {
    /** Where the game finds the activity (content/data/bridge.json, "hostActivity"). */
    public static volatile GameActivity currentActivity;

    /** The game's report entry: registered when libmain.so loads; any thread. */
    public static native void sendGameMessage(String objectName, String methodName, String text);

    /** The distribution channel, answered by getChannel. */
    static final String CHANNEL = "xiaomi";

    /** The advert SDK behind the advert methods; the one that ships shows none. */
    private volatile Adverts adverts = new NoAdverts();

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        currentActivity = this;
        super.onCreate(savedInstanceState);
        goImmersive();
    }

    @Override
    protected void onDestroy() {
        if (currentActivity == this) currentActivity = null;
        super.onDestroy();
    }

    @Override
    public void onWindowFocusChanged(boolean hasFocus) {
        super.onWindowFocusChanged(hasFocus);
        if (hasFocus) goImmersive();
    }

    /** Full screen: no status or navigation bar until the player swipes for them. */
    private void goImmersive() {
        getWindow().getDecorView().setSystemUiVisibility(
            View.SYSTEM_UI_FLAG_IMMERSIVE_STICKY | View.SYSTEM_UI_FLAG_FULLSCREEN
            | View.SYSTEM_UI_FLAG_HIDE_NAVIGATION | View.SYSTEM_UI_FLAG_LAYOUT_STABLE
            | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN);
    }

    /** Replaces the advert SDK (the host's integration); any thread. */
    public void setAdverts(Adverts a) {
        adverts = a != null ? a : new NoAdverts();
    }

    /** Sends a report to the game's bridge object, "SDKManager"; any thread. */
    public static void report(String method, String type, int param, String msg) {
        sendGameMessage("SDKManager", method, Records.record(type, param, msg));
    }

    private Adverts ads() {
        return adverts;
    }

    // ---- start-up, quitting, toasts, dialogs, identity check, jump

    /** Answered on the caller's thread: a constant, nothing of the UI. */
    public String getChannel() { return CHANNEL; }

    public void initWaterFallBannerAd(final String adId, final String openId, final int param, final int limit) {
        runOnUiThread(() -> ads().init(Adverts.Kind.BANNER, adId, openId, param, limit));
    }
    public void initWaterFallPatchAd(final String adId, final String openId, final int param, final int limit) {
        runOnUiThread(() -> ads().init(Adverts.Kind.PATCH, adId, openId, param, limit));
    }
    public void initWaterFallRewardAd(final String adId, final String openId, final int param, final int limit) {
        runOnUiThread(() -> ads().init(Adverts.Kind.REWARD_VIDEO, adId, openId, param, limit));
    }
    public void initWaterFallFloatIconAd(final String adId, final String openId, final int param, final int limit) {
        runOnUiThread(() -> ads().init(Adverts.Kind.FLOAT_ICON, adId, openId, param, limit));
    }
    public void initWaterFallInterstitialAd(final String adId, final String openId, final int param, final int limit) {
        runOnUiThread(() -> ads().init(Adverts.Kind.INTERSTITIAL, adId, openId, param, limit));
    }

    /** The back key, or the game's Quit: the host decides, here by ending the activity. */
    public void onQuitGame() { runOnUiThread(this::finish); }

    public void showToast(final String text) {
        runOnUiThread(() -> Toast.makeText(this, text, Toast.LENGTH_SHORT).show());
    }

    public void showPrivacyDialog(final int type) { runOnUiThread(() -> ads().privacyDialog(type)); }
    public void verified() { runOnUiThread(() -> ads().verified()); }
    public void jump(final int type) { runOnUiThread(() -> ads().jump(type)); }
    public void tdEvent(final String evtId, final String desc) { runOnUiThread(() -> ads().event(evtId, desc)); }

    // ---- adverts: each request goes to the SDK on the UI thread

    private void show(final Adverts.Kind kind, final int param) { runOnUiThread(() -> ads().show(kind, param)); }
    private void close(final Adverts.Kind kind, final int param) { runOnUiThread(() -> ads().close(kind, param)); }

    public void showBanner(int param) { show(Adverts.Kind.BANNER, param); }
    public void closeBanner(int param) { close(Adverts.Kind.BANNER, param); }
    public void showNativeBanner(int param) { show(Adverts.Kind.BANNER, param); }
    public void closeNativeBanner(int param) { close(Adverts.Kind.BANNER, param); }
    public void showInterstitialAd(int param) { show(Adverts.Kind.INTERSTITIAL, param); }
    public void showRewardVideo(int param) { show(Adverts.Kind.REWARD_VIDEO, param); }
    public void showFullVideo(int param) { show(Adverts.Kind.INTERSTITIAL, param); }
    public void showNativeInterstitialAd(int param) { show(Adverts.Kind.INTERSTITIAL, param); }
    public void showSplashAd() { show(Adverts.Kind.INTERSTITIAL, 0); }
    public void showMultipleNativeInterstitialAd(int param) { show(Adverts.Kind.INTERSTITIAL, param); }
    public void showNativePatch(int param) { show(Adverts.Kind.PATCH, param); }
    public void closeNativePatch(int param) { close(Adverts.Kind.PATCH, param); }
    public void showWaterFallBannerAd(int param) { show(Adverts.Kind.BANNER, param); }
    public void closeWaterFallBannerAd(int param) { close(Adverts.Kind.BANNER, param); }
    public void showWaterFallInterstitialAd(int param) { show(Adverts.Kind.INTERSTITIAL, param); }
    public void showWaterFallRewardAd(int param) { show(Adverts.Kind.REWARD_VIDEO, param); }
    public void showWaterFallPatchAd(int param) { show(Adverts.Kind.PATCH, param); }
    public void closeWaterFallPatchAd(int param) { close(Adverts.Kind.PATCH, param); }
    public void showWaterFallFloatIconAd(int param) { show(Adverts.Kind.FLOAT_ICON, param); }
    public void closeWaterFallFloatIconAd(int param) { close(Adverts.Kind.FLOAT_ICON, param); }
}
