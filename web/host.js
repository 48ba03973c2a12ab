// The host application of the browser build: what a phone's host app does for
// the game (adverts, toasts, dialogs, analytics, ending the game), done by the
// page. The game calls `monsterArenaHost.call(method, args)` for each host
// method and reads the host's reports back from `advance(dt)` once a frame, in
// the host's own clock (the frames' unscaled time), as the desktop simulator
// does. Reports are the same JSON records the phone's host sends:
//   {"type":"rewardVideo","param":"101","msg":"completed"}
//
// Adverts go through one provider. The built-in one simulates adverts as page
// overlays: with ?ads=auto (the default) it shows, completes and closes them by
// itself; with ?ads=manual each request waits in a card where a tester answers
// it by hand. A portal's advert SDK plugs in with
// `monsterArenaHost.setAdProvider(provider)` (docs/web.md).
(function () {
  "use strict";

  const params = new URLSearchParams(window.location.search);

  // Every advert method the game can call, by family, as on the phone's host.
  const AD_METHODS = {
    showWaterFallBannerAd: ["banner", true], closeWaterFallBannerAd: ["banner", false],
    showBanner: ["banner", true], closeBanner: ["banner", false],
    showNativeBanner: ["banner", true], closeNativeBanner: ["banner", false],
    showWaterFallFloatIconAd: ["floatIcon", true], closeWaterFallFloatIconAd: ["floatIcon", false],
    showWaterFallPatchAd: ["patch", true], closeWaterFallPatchAd: ["patch", false],
    showNativePatch: ["patch", true], closeNativePatch: ["patch", false],
    showWaterFallInterstitialAd: ["interstitial", true], showInterstitialAd: ["interstitial", true],
    showNativeInterstitialAd: ["interstitial", true], showMultipleNativeInterstitialAd: ["interstitial", true],
    showFullVideo: ["interstitial", true], showSplashAd: ["interstitial", true],
    showWaterFallRewardAd: ["rewardVideo", true], showRewardVideo: ["rewardVideo", true],
  };
  const INIT_METHODS = {
    initWaterFallBannerAd: "banner", initWaterFallPatchAd: "patch", initWaterFallRewardAd: "rewardVideo",
    initWaterFallFloatIconAd: "floatIcon", initWaterFallInterstitialAd: "interstitial",
  };
  const FULL_SCREEN = new Set(["interstitial", "rewardVideo"]);
  const TOAST_SECONDS = 3;

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function button(label, cls, onClick) {
    const b = el("button", cls, label);
    b.type = "button";
    b.addEventListener("click", (ev) => { ev.stopPropagation(); onClick(); });
    return b;
  }

  const host = {
    channel: params.get("channel") || "web",
    autoAds: params.get("ads") !== "manual",
    interstitialSeconds: 3,
    // At most one interstitial a minute, as advert mediation paces them (?ad-interval=S).
    interstitialInterval: params.has("ad-interval") ? Math.max(0, Number(params.get("ad-interval")) || 0) : 60,
    rewardSeconds: 5,
    clock: 0,               // host seconds, moved on by advance()
    calls: [],              // every call: {method, args}
    sent: [],               // every report sent: "callback record"
    events: [],             // analytics: [id, desc]
    toasts: [],             // every toast text
    verifications: 0,
    shown: {},              // family -> Set of placement ids on screen
    quitDialog: false,
    finished: false,
    pending: [],            // reports waiting for their time: {callback, record, due, kind, param}
    provider: null,
    layer: null,
    quitRequested: false,
    onFinish: null,         // the page's "game ended" screen
  };

  function shownSet(kind) {
    if (!host.shown[kind]) host.shown[kind] = new Set();
    return host.shown[kind];
  }

  // Queues a report `delay` host seconds from now; advance() hands it over.
  host.report = function (callback, kind, param, msg, delay) {
    const record = JSON.stringify({ type: kind, param: String(param), msg: msg || "" });
    host.pending.push({ callback, record, due: host.clock + (delay || 0), kind, param: Number(param) });
  };
  // A report in the host's own words (a portal SDK's record, a tester's).
  host.reportRaw = function (callback, record, delay) {
    host.pending.push({ callback, record, due: host.clock + (delay || 0), kind: null, param: 0 });
  };

  // Called by the game once per frame (also while an advert covers it). Returns
  // the reports that fell due, oldest first, as [[callback, record], ...], and
  // whether the host wants the game to end.
  host.advance = function (dt) {
    host.clock += dt;
    const t = host.clock + 1e-9;
    const due = host.pending.filter((r) => r.due <= t);
    host.pending = host.pending.filter((r) => r.due > t);
    due.sort((a, b) => a.due - b.due);
    for (const r of due) {
      if (r.kind && !r.refusal) {
        if (r.callback === "onAdShow") shownSet(r.kind).add(r.param);
        else if (r.callback === "onAdClose" || r.callback === "onAdFailed") shownSet(r.kind).delete(r.param);
      }
      host.sent.push(r.callback + " " + r.record);
      if (host.provider.delivered) host.provider.delivered(r);
    }
    render();
    const quit = host.quitRequested;
    host.quitRequested = false;
    return { reports: due.map((r) => [r.callback, r.record]), quit };
  };

  // Whether the host covers the game: a full-screen advert or its "Quit?" dialog.
  host.coversGame = function () {
    if (host.quitDialog) return true;
    for (const k of FULL_SCREEN) if (shownSet(k).size > 0) return true;
    return host.provider.covers ? host.provider.covers() : false;
  };

  // Whether a point of the page (CSS pixels) falls on one of the host's pieces.
  host.coversPoint = function (x, y) {
    if (host.coversGame()) return true;
    const hit = document.elementFromPoint(x, y);
    return !!(hit && host.layer && host.layer.contains(hit) && hit !== host.layer);
  };

  host.call = function (method, args) {
    host.calls.push({ method, args });
    if (method === "getChannel") return host.channel;
    if (INIT_METHODS[method]) {
      if (host.provider.init) host.provider.init(INIT_METHODS[method], args[2], args[0]);
      return null;
    }
    switch (method) {
      case "showToast":
        host.toasts.push(String(args[0]));
        toast(String(args[0]));
        break;
      case "showPrivacyDialog":
        dialog(args[0] === 0 ? "Privacy policy" : "Age rating notice", "Shown by the host application.",
          [["OK", "", () => {}]]);
        break;
      case "jump":
        toast("The host opens page " + args[0]);
        break;
      case "tdEvent":
        host.events.push([String(args[0]), String(args[1])]);
        if (host.provider.event) host.provider.event(String(args[0]), String(args[1]));
        break;
      case "verified":
        host.verifications++;
        break;
      case "onQuitGame":
        // Where the player can answer, the host asks first; then the game ends.
        host.quitDialog = true;
        dialog("Quit?", "The game ends; your progress is saved.", [
          ["Yes", "danger", () => { host.quitDialog = false; host.finished = true; host.quitRequested = true; }],
          ["No", "secondary", () => { host.quitDialog = false; }],
        ]);
        break;
      default: {
        const ad = AD_METHODS[method];
        if (!ad) break;
        const param = typeof args[0] === "number" ? args[0] : 0;
        if (ad[1]) host.provider.show(ad[0], param, answerFor(ad[0], param));
        else host.provider.close(ad[0], param, answerFor(ad[0], param));
      }
    }
    render();
    return null;
  };

  // What a provider calls to tell the game: answer("onAdShow", "shown", delaySeconds).
  function answerFor(kind, param) {
    return (callback, msg, delay) => { host.report(callback, kind, param, msg, delay); render(); };
  }

  // The host ends its activity: the page shows its end screen.
  host.finish = function () {
    host.finished = true;
    if (host.onFinish) host.onFinish();
  };

  // ---- The built-in advert provider: the desktop simulator's behaviour, in the page.
  function simulator() {
    const active = {};  // the host's own view, ahead of the reports: family -> Set
    const waiting = []; // manual mode: requests a tester answers
    const act = (k) => (active[k] || (active[k] = new Set()));
    const busy = () => act("interstitial").size > 0 || act("rewardVideo").size > 0;
    const sim = { waiting, active: act };
    let lastInterstitial = null;
    const refuse = (kind, param, msg) => host.pending.push({ callback: "onAdFailed", kind, param, refusal: true,
      due: host.clock, record: JSON.stringify({ type: kind, param: String(param), msg }) });

    // The advert is up: it runs until its end, or until the player closes it.
    function open(kind, param, answer) {
      act(kind).add(param);
      answer("onAdReady", "ready");
      answer("onAdShow", "shown");
      if (!host.autoAds) return;
      if (kind === "interstitial") answer("onAdClose", "closed", host.interstitialSeconds);
      if (kind === "rewardVideo") {
        answer("onAdComplete", "completed", host.rewardSeconds);
        answer("onAdClose", "closed", host.rewardSeconds);
      }
    }
    sim.show = function (kind, param, answer) {
      // One full-screen advert at a time: the refusal leaves the one showing.
      if (FULL_SCREEN.has(kind) && busy()) return refuse(kind, param, "busy");
      if (act(kind).has(param)) return;
      if (kind === "interstitial" && lastInterstitial !== null &&
          host.clock - lastInterstitial + 1e-6 < host.interstitialInterval)
        return refuse(kind, param, "frequency capped");
      if (kind === "interstitial") lastInterstitial = host.clock;
      if (host.autoAds) open(kind, param, answer);
      else waiting.push({ kind, param, answer });
    };
    sim.close = function (kind, param, answer) {
      const i = waiting.findIndex((w) => w.kind === kind && w.param === param);
      if (i >= 0) waiting.splice(i, 1);
      if (!act(kind).delete(param)) return;
      // A show still waiting to be told is withdrawn with it.
      host.pending = host.pending.filter((r) => !(r.kind === kind && r.param === param &&
        (r.callback === "onAdShow" || r.callback === "onAdReady")));
      answer("onAdClose", "closed");
    };
    // The player's answer on an advert's overlay.
    sim.player = function (kind, param, action) {
      host.pending = host.pending.filter((r) => !(r.kind === kind && r.param === param &&
        (r.callback === "onAdComplete" || r.callback === "onAdClose")));
      act(kind).delete(param);
      if (action === "watch") host.report("onAdComplete", kind, param, "completed");
      host.report("onAdClose", kind, param, action === "skip" ? "skipped" : "closed");
    };
    sim.answerWaiting = function (i, how) {
      const w = waiting.splice(i, 1)[0];
      if (!w) return;
      if (how === "show") open(w.kind, w.param, w.answer);
      else w.answer("onAdFailed", "no ad");
    };
    // What the game has been told is what the host has: a closed or failed advert is gone.
    sim.delivered = function (r) {
      if (r.kind && !r.refusal && (r.callback === "onAdClose" || r.callback === "onAdFailed")) act(r.kind).delete(r.param);
    };
    sim.closeDue = function (kind, param) {
      const r = host.pending.find((p) => p.kind === kind && p.param === param && p.callback === "onAdClose");
      return r ? r.due : null;
    };
    return sim;
  }

  // A portal SDK's adapter: {show(kind, param, answer), close(kind, param, answer),
  // init?(kind, param, slot), event?(id, desc), covers?()}. `answer(callback, msg)`
  // reports back ("onAdShow", "onAdComplete", "onAdClose", "onAdFailed").
  host.setAdProvider = function (provider) { host.provider = provider || host.simulator; };
  host.simulator = simulator();
  host.provider = host.simulator;

  // ---- Drawing the host's pieces.
  let toastBox = null;
  const dialogs = [];
  function toast(text) {
    if (!toastBox) return;
    const t = el("div", "host-toast", text);
    toastBox.appendChild(t);
    const until = host.clock + TOAST_SECONDS;
    const wall = Date.now() + TOAST_SECONDS * 1000;
    // Toasts run on the host's clock, and also go when the game is not running.
    const check = () => {
      if (host.clock >= until || Date.now() >= wall + 2000) t.remove();
      else requestAnimationFrame(check);
    };
    requestAnimationFrame(check);
  }
  function dialog(title, text, buttons) {
    dialogs.push({ title, text, buttons });
    render();
  }

  let built = null;
  function render() {
    if (!host.layer) return;
    const sim = host.simulator;
    const parts = [];
    if (host.provider === sim) {
      for (const p of shownSet("banner")) {
        const b = el("div", "host-banner", "Advert banner " + p);
        b.dataset.host = "banner-" + p;
        parts.push(b);
      }
      for (const p of shownSet("floatIcon")) {
        const b = el("div", "host-icon", "AD");
        b.dataset.host = "floatIcon-" + p;
        parts.push(b);
      }
      for (const p of shownSet("patch")) {
        const b = el("div", "host-patch", "Advert " + p);
        b.dataset.host = "patch-" + p;
        if (sim.active("patch").has(p)) b.appendChild(button("✕", "host-close", () => sim.player("patch", p, "close")));
        parts.push(b);
      }
      for (const kind of ["interstitial", "rewardVideo"]) {
        for (const p of shownSet(kind)) {
          const reward = kind === "rewardVideo";
          const box = el("div", "host-full");
          box.dataset.host = kind + "-" + p;
          box.appendChild(el("div", "title", (reward ? "Rewarded video " : "Interstitial advert ") + p));
          const due = sim.closeDue(kind, p);
          if (due !== null) {
            const left = Math.max(0, Math.ceil(due - host.clock));
            box.appendChild(el("div", "note", (reward ? "ends in " : "closes in ") + left + " s"));
            if (reward) {
              const bar = el("div", "progress");
              const fill = el("div");
              fill.style.width = Math.round(100 * Math.min(1, Math.max(0, 1 - (due - host.clock) / host.rewardSeconds))) + "%";
              bar.appendChild(fill);
              box.appendChild(bar);
            }
          } else if (sim.active(kind).has(p)) {
            const row = el("div", "buttons");
            if (reward) {
              row.appendChild(button("Watch to the end", "", () => sim.player(kind, p, "watch")));
              row.appendChild(button("Skip", "secondary", () => sim.player(kind, p, "skip")));
            } else {
              row.appendChild(button("✕", "host-close", () => sim.player(kind, p, "close")));
            }
            box.appendChild(row);
          }
          parts.push(box);
        }
      }
      if (sim.waiting.length) {
        const card = el("div", "host-requests");
        card.appendChild(el("div", "", "Host requests (manual adverts)"));
        sim.waiting.forEach((w, i) => {
          const row = el("div", "row");
          row.appendChild(el("span", "", w.kind + " " + w.param));
          row.appendChild(button("Show", "", () => { sim.answerWaiting(i, "show"); render(); }));
          row.appendChild(button("Fail", "secondary", () => { sim.answerWaiting(i, "fail"); render(); }));
          card.appendChild(row);
        });
        parts.push(card);
      }
    }
    if (dialogs.length) {
      const d = dialogs[0];
      const back = el("div", "host-dialog-back");
      back.dataset.host = "dialog";
      const box = el("div", "host-dialog");
      box.appendChild(el("div", "title", d.title));
      box.appendChild(el("div", "", d.text));
      const row = el("div", "buttons");
      for (const [label, cls, fn] of d.buttons)
        row.appendChild(button(label, cls, () => { dialogs.shift(); fn(); render(); }));
      box.appendChild(row);
      back.appendChild(box);
      parts.push(back);
    }
    // Rebuild only when what is on screen changed, so a button under a finger stays put.
    const key = parts.map((p) => p.outerHTML).join("");
    if (key === built) return;
    built = key;
    for (const c of Array.from(host.layer.children)) if (c !== toastBox) c.remove();
    for (const p of parts) host.layer.insertBefore(p, toastBox);
  }

  host.attach = function (layer) {
    host.layer = layer;
    toastBox = el("div", "host-toasts");
    layer.appendChild(toastBox);
    render();
  };

  window.monsterArenaHost = host;
})();
