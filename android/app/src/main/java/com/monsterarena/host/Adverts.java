package com.monsterarena.host;

/**
 * What the host's advert SDK does for the game. Every method runs on the UI
 * thread; the SDK answers through GameActivity.report, from any thread, with
 * "onAdReady", "onAdShow", "onAdClick", "onAdClose", "onAdFailed" or
 * "onAdComplete" and the placement's param.
 */
public interface Adverts {
    enum Kind {
        BANNER("banner"), PATCH("patch"), REWARD_VIDEO("rewardVideo"), FLOAT_ICON("floatIcon"), INTERSTITIAL("interstitial");

        /** The record's "type". */
        public final String type;

        Kind(String type) { this.type = type; }
    }

    void init(Kind kind, String adId, String openId, int param, int limit);
    void show(Kind kind, int param);
    void close(Kind kind, int param);

    /** The privacy agreement (0) or the age notice (any other type). */
    void privacyDialog(int type);
    /** The identity check. */
    void verified();
    /** A jump the host defines. */
    void jump(int type);
    /** An analytics event. */
    void event(String evtId, String desc);
}
