package com.monsterarena.host;

/**
 * The host without an advert SDK: every advert fails at once, so the game
 * goes on as on a phone whose mediation has nothing to show (a failed
 * rewarded video is the toast the game shows, a failed interstitial closes).
 */
final class NoAdverts implements Adverts {
    @Override public void init(Kind kind, String adId, String openId, int param, int limit) {}

    @Override public void show(Kind kind, int param) {
        GameActivity.report("onAdFailed", kind.type, param, "no advert SDK");
    }

    @Override public void close(Kind kind, int param) {}
    @Override public void privacyDialog(int type) {}
    @Override public void verified() {}
    @Override public void jump(int type) {}
    @Override public void event(String evtId, String desc) {}
}
