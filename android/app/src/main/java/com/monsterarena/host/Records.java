package com.monsterarena.host;

/** The JSON record of a report: {"type":"rewardVideo","param":"101","msg":"..."}. */
final class Records {
    private Records() {}

    static String record(String type, int param, String msg) {
        return "{\"type\":" + quote(type) + ",\"param\":\"" + param + "\",\"msg\":" + quote(msg) + "}";
    }

    /** As a JSON writer quotes: quote, backslash and control characters escaped. */
    static String quote(String s) {
        StringBuilder b = new StringBuilder("\"");
        for (char c : (s == null ? "" : s).toCharArray()) {
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }
}
