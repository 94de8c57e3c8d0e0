#!/usr/bin/env python3
"""Writes the front-end scenes: content/scenes/Splash.toml (the first scene), MainMenu.toml,
Levels.toml and PlayerSelection.toml (its stand shows the cars' own prefabs, prefabs/cars/, which
make_gameplay_scene.py writes). The scenes are regular content; this script lays out
their repetitive parts (15 level buttons, one showroom car per row of the car table, panels and
their buttons). The car table is read from content/prefabs/GameAssets.toml, so the showroom always
has one model per car. Standard library only (Python 3.11+).
Run: python3 tools/scenes/make_frontend_scenes.py"""
import os
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FE = "sprites/frontend/"
GAME = "sprites/game/"
LEVELS = 15
WHITE = [1, 1, 1, 1]
GOLDEN = [1, 0.9, 0.3, 1]
# The cars' names, in car-table order (the table itself is in tools/scenes/make_gameplay_scene.py).
CAR_NAMES = ["Rookie", "Hornet", "Vector", "Phantom"]


def fmt(v):
    if isinstance(v, bool):
        return "true" if v else "false"
    if isinstance(v, (int, float)):
        return repr(v)
    if isinstance(v, str):
        return '"' + v.replace("\\", "\\\\").replace('"', '\\"') + '"'
    if isinstance(v, (list, tuple)):
        return "[" + ", ".join(fmt(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{ " + ", ".join(f"{k} = {fmt(x)}" for k, x in v.items()) + " }"
    raise TypeError(v)


class Scene:
    def __init__(self, header):
        self.out = [f"# {line}" if line else "#" for line in header] + [""]

    def node(self, name, parent=None, comment=None, components=None, overrides=None, **values):
        if comment:
            self.out.append(f"# {comment}")
        self.out.append("[[node]]")
        self.out.append(f"name = {fmt(name)}")
        if parent:
            self.out.append(f"parent = {fmt(parent)}")
        for k, v in values.items():
            if v is not None:
                self.out.append(f"{k} = {fmt(v)}")
        for ctype, fields in (components or {}).items():
            self.out.append(f"[node.components.{ctype}]")
            for k, v in fields.items():
                self.out.append(f"{k} = {fmt(v)}")
        for path, fields in (overrides or {}).items():
            self.out.append(f"[node.overrides.{fmt(path)}]")
            for k, v in fields.items():
                self.out.append(f"{k} = {fmt(v)}")
        self.out.append("")
        return (parent + "/" + name) if parent else name

    def write(self, *path):
        with open(os.path.join(ROOT, "content", *path), "w") as f:
            f.write("\n".join(self.out))


def call(target, component, handler, argument=None):
    c = {"target": target, "component": component, "handler": handler}
    if argument is not None:
        c["argument"] = argument
    return c


def rect(anchor, pos, size, pivot=None):
    r = {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        r["pivot"] = pivot
    return r


FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(s, name, parent, value, anchor, pos, size, font_size, color=WHITE, align="MiddleCenter", **extra):
    t = {"text": value, "fontSize": font_size, "alignment": align, "color": color, "raycastTarget": False}
    t.update(extra)
    return s.node(name, parent, components={"UiRect": rect(anchor, pos, size), "Text": t})


def text_button(s, name, parent, label, anchor, pos, calls, face="button_green", size=(420, 130),
                font_size=46.0, active=None, interactable=None):
    button = {"onClick": calls}
    if interactable is not None:
        button["interactable"] = interactable
    path = s.node(name, parent, active=active, components={
        "UiRect": rect(anchor, pos, list(size)),
        "Image": {"sprite": FE + face + ".png"},
        "Button": button})
    text(s, "Label", path, label, [0.5, 0.5], [0, 4], [size[0] - 40, size[1] - 30], font_size)
    return path


def icon_button(s, name, parent, sprite, anchor, pos, size, calls, label=None, active=None):
    path = s.node(name, parent, active=active, components={
        "UiRect": rect(anchor, pos, list(size)),
        "Image": {"sprite": sprite, "preserveAspect": True},
        "Button": {"onClick": calls}})
    if label:
        text(s, "Label", path, label, [0.5, 0.0], [0, -30], [360, 50], 34.0)
    return path


def common_head(s, ads, comment_assets):
    """The registry (and, after the consent scene, the ad controllers) and the scene's camera."""
    s.node("GameAssets", prefab="prefabs/GameAssets.toml", comment=comment_assets)
    if ads:
        # Before every component that asks for an ad at its creation: the facade then finds these
        # configured controllers, never a blank one made on demand.
        ids = tomllib.load(open(os.path.join(ROOT, "content", "settings", "ads.toml"), "rb"))
        s.node("AdmobAdsController", comment="The ad network controllers; copies from later scenes remove themselves.",
               components={"AdmobAdsController": {
                   "interstitialAndroidID": ids["display"]["interstitial_unit"],
                   "bannerAndroidID": ids["display"]["banner_unit"],
                   "rewardedVideoAndroidID": ids["display"]["rewarded_unit"]}})
        s.node("VideoNetAdsController", components={"VideoNetAdsController": {
            "gameId": ids["video"]["game_id"], "isTestMode": ids["video"]["test_mode"]}})


def flat_camera(s):
    s.node("MainCamera", tag="MainCamera", components={
        "Camera": {"clearFlags": "SolidColor", "backgroundColor": [0.06, 0.07, 0.12, 1]},
        "AudioListener": {}})


def canvas(s):
    s.node("Canvas", comment="Laid out for 1920 x 1080; the whole of it fits any screen.",
           components={"Canvas": {"scaleMode": "ScaleToFit", "referenceResolution": [1920, 1080]}})


def backdrop(s, name="Background", parent="Canvas", active=None, comment=None):
    """A full-screen node in the colour of the backdrop's road (it takes the taps meant for what is
    behind), with the backdrop's picture as its first child. The picture keeps its shape: as tall as
    the screen and as wide as a 19.5:9 phone's (2340 units at the layout's 1080), centred, so a
    16:9 screen shows its middle and crops its sides instead of a stretched sun and car."""
    path = s.node(name, parent, active=active, comment=comment,
                  components={"UiRect": FULL, "Image": {"color": [0.08, 0.08, 0.12, 1]}})
    s.node("Picture", path, components={
        "UiRect": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 1], "sizeDelta": [2340, 0]},
        "Image": {"sprite": FE + "background.png", "raycastTarget": False}})
    return path


def dim_panel(s, name, title, size, active=False, comment=None, extra=None, y=0):
    """A full-screen dimmer (it takes the taps meant for what is behind) with a framed box, its
    centre `y` units above the screen's."""
    comps = {"UiRect": FULL, "Image": {"color": [0, 0, 0, 0.6]}}
    comps.update(extra or {})
    path = s.node(name, "Canvas", active=active, comment=comment, components=comps)
    s.node("Frame", path, components={"UiRect": rect([0.5, 0.5], [0, y], list(size)),
                                      "Image": {"sprite": GAME + "panel.png"}})
    text(s, "Title", path, title, [0.5, 0.5], [0, y + size[1] / 2 - 80], [size[0] - 80, 90], 64.0, GOLDEN)
    return path


def loading_panel(s, name):
    """Shown while the next scene loads; its Bar fills from the load's progress."""
    path = backdrop(s, name, active=False, comment="Loading panel: on top of everything, hidden at start.")
    s.node("Shade", path, components={"UiRect": FULL, "Image": {"color": [0, 0, 0, 0.45], "raycastTarget": False}})
    s.node("Logo", path, components={"UiRect": rect([0.5, 0.5], [0, 170], [300, 300]),
                                     "Image": {"sprite": FE + "logo.png", "preserveAspect": True,
                                               "raycastTarget": False}})
    text(s, "Title", path, "Loading...", [0.5, 0.5], [0, -60], [800, 90], 60.0)
    s.node("BarBack", path, components={"UiRect": rect([0.5, 0.5], [0, -170], [1000, 56]),
                                        "Image": {"sprite": GAME + "bar_back.png", "raycastTarget": False}})
    s.node("Bar", path, components={"UiRect": rect([0.5, 0.5], [0, -170], [988, 44]),
                                    "Image": {"sprite": GAME + "bar_fill.png", "fillMethod": "Horizontal",
                                              "fillOrigin": "Left", "fillAmount": 0.0, "raycastTarget": False}})
    return path


def splash():
    s = Scene(["The first scene of the game: the one-time consent, then a loading bar that fills in",
               "one-second steps before the main menu. Generated by tools/scenes/make_frontend_scenes.py."])
    # No ad controllers here: nothing may ask for an ad before the player has agreed.
    common_head(s, ads=False, comment_assets="The run-long registry starts here: the agree button's click needs it.")
    flat_camera(s)
    s.node("SplashManager", components={"SplashManager": {
        "userConsentPanel": "Canvas/UserConsentPanel",
        "loadingPanel": "Canvas/LoadingPanel",
        "loadingBar": "Canvas/LoadingPanel/Bar"}})
    canvas(s)
    backdrop(s)
    p = dim_panel(s, "UserConsentPanel", "Before you play", (1240, 760), active=True,
                  comment="Consent panel: shown until the player agrees.")
    text(s, "Body", p,
         "Stuntline is free to play because it shows ads. To choose and count them, our ad partners may "
         "use an identifier of this device. Please read our privacy policy, then tap \"I Agree\" to play.",
         [0.5, 0.5], [0, 40], [1060, 330], 40.0, [0.92, 0.94, 1, 1], "MiddleCenter")
    text_button(s, "PrivacyPolicyButton", p, "Privacy Policy", [0.5, 0.5], [-260, -250],
                [call("SplashManager", "SplashManager", "PrivacyPolicy")], face="button_blue", size=(460, 130))
    text_button(s, "AgreeButton", p, "I Agree", [0.5, 0.5], [260, -250],
                [call("SplashManager", "SplashManager", "UserAgree")], face="button_green", size=(460, 130))
    loading_panel(s, "LoadingPanel")
    s.write("scenes", "Splash.toml")


def native_ad_panel(s):
    """The first network's native ad on the menu's left, beside the logo: icon, ad-choices mark,
    headline, advertiser and call to action. Its Admob component hides it until an ad arrives."""
    ids = tomllib.load(open(os.path.join(ROOT, "content", "settings", "ads.toml"), "rb"))
    p = s.node("NativeAdPanel", "Canvas", comment="Native ad: hidden until the first network has filled it in.",
               components={"UiRect": rect([0, 0.5], [290, 60], [500, 330]),
                           "Image": {"sprite": GAME + "panel.png"}})
    s.node("Icon", p, components={"UiRect": rect([0, 1], [105, -105], [150, 150]), "RawImage": {}})
    s.node("AdChoices", p, components={"UiRect": rect([1, 1], [-34, -34], [36, 36]), "RawImage": {"raycastTarget": False}})
    text(s, "Headline", p, "", [0, 1], [318, -88], [236, 120], 28.0, WHITE, "MiddleLeft")
    text(s, "Advertiser", p, "", [0, 1], [318, -172], [236, 40], 24.0, [0.8, 0.82, 0.9, 1], "MiddleLeft")
    s.node("CallToAction", p, components={"UiRect": rect([0.5, 0], [0, 70], [420, 90]),
                                          "Image": {"sprite": FE + "button_orange.png"}})
    text(s, "Label", p + "/CallToAction", "", [0.5, 0.5], [0, 2], [380, 70], 34.0)
    s.node("NativeAd", comment="Fills the native ad panel; the one place that starts the first network's SDK.",
           components={"Admob": {
               "idApp": ids["display"]["app_id"],
               "idNative": ids["display"]["native_unit"],
               "adNativePanel": p,
               "adIcon": p + "/Icon",
               "adChoices": p + "/AdChoices",
               "adHeadline": p + "/Headline",
               "adCallToAction": p + "/CallToAction/Label",
               "adAdvertiser": p + "/Advertiser"}})


def settings_panel(s):
    """The player's settings: volumes, controls, camera and ghost on the left, the keys on the
    right (SettingsPanel saves and applies each change at once)."""
    # The tallest panel: set 70 units low, so that its title stays clear of the main menu's top
    # banner (150 units of the 1080), with rows spaced to keep the last clear of the buttons.
    p = dim_panel(s, "SettingsPanel", "Settings", (1560, 880), comment="The player's settings, kept from run to run.",
                  extra={"PanelToggle": {}}, y=-70)
    panel = "Canvas/SettingsPanel"
    keys = ["Throttle", "Brake", "Left", "Right", "Handbrake", "Restart"]
    s.node("SettingsPanel", p, components={
        "SettingsPanel": {"musicValue": panel + "/Music/Value", "effectsValue": panel + "/Effects/Value",
                          "schemeValue": panel + "/Controls/Button/Label", "cameraValue": panel + "/Camera/Button/Label",
                          "ghostValue": panel + "/Ghost/Button/Label",
                          "qualityValue": panel + "/Graphics/Button/Label",
                          "keyValues": [f"{panel}/Key{k}/Button/Label" for k in keys]}})
    sp = "Canvas/SettingsPanel/SettingsPanel"

    def row(name, y, x=-380):
        r = s.node(name, p, components={"UiRect": rect([0.5, 0.5], [x, y], [700, 100])})
        return r

    # Six rows a side, level with the keys on the right.
    for i, (name, label, down, up) in enumerate((("Music", "Music", "MusicDown", "MusicUp"),
                                                 ("Effects", "Effects", "EffectsDown", "EffectsUp"))):
        r = row(name, 220 - i * 103)
        text(s, "Name", r, label, [0, 0.5], [130, 0], [260, 80], 42.0, align="MiddleLeft")
        text_button(s, "Down", r, "-", [0, 0.5], [340, 0], [call(sp, "SettingsPanel", down)],
                    face="button_blue", size=(90, 90), font_size=56.0)
        text(s, "Value", r, "100 %", [0, 0.5], [480, 0], [180, 80], 42.0)
        text_button(s, "Up", r, "+", [0, 0.5], [620, 0], [call(sp, "SettingsPanel", up)],
                    face="button_blue", size=(90, 90), font_size=56.0)
    for i, (name, label, handler) in enumerate((("Controls", "Controls", "ToggleScheme"),
                                                ("Camera", "Camera", "ToggleCamera"),
                                                ("Ghost", "Ghost car", "ToggleGhost"),
                                                ("Graphics", "Graphics", "ToggleQuality"))):
        r = row(name, 14 - i * 103)
        text(s, "Name", r, label, [0, 0.5], [130, 0], [260, 80], 42.0, align="MiddleLeft")
        text_button(s, "Button", r, "", [0, 0.5], [480, 0], [call(sp, "SettingsPanel", handler)],
                    face="button_blue", size=(380, 90), font_size=40.0)
    for i, name in enumerate(keys):
        r = row("Key" + name, 220 - i * 103, x=380)
        text(s, "Name", r, name, [0, 0.5], [130, 0], [260, 80], 40.0, align="MiddleLeft")
        text_button(s, "Button", r, "", [0, 0.5], [480, 0], [call(sp, "SettingsPanel", "Rebind", i)],
                    face="button_grey", size=(420, 90), font_size=34.0)
    text_button(s, "ResetKeys", p, "Default keys", [0.5, 0.5], [380, -420], [call(sp, "SettingsPanel", "ResetKeys")],
                face="button_orange", size=(420, 110), font_size=40.0)
    text_button(s, "DoneButton", p, "Done", [0.5, 0.5], [-380, -420],
                [call(panel, "PanelToggle", "Hide")], face="button_green", size=(420, 110))


def main_menu():
    s = Scene(["The main menu: play, rate us, more games, a how-to-play panel, the exit confirmation on",
               "the back key and the loading panel. Generated by tools/scenes/make_frontend_scenes.py."])
    common_head(s, ads=True, comment_assets="A registry of its own so that the scene can be started alone.")
    flat_camera(s)
    s.node("MainMenuManager", components={"MainMenuManager": {
        "exitPanel": "Canvas/ExitPanel",
        "loadingPanel": "Canvas/LoadingPanel",
        "loadingBar": "Canvas/LoadingPanel/Bar"}})
    s.node("UIManager", comment="Shows and hides the how-to-play panel.",
           components={"UIManager": {"panelMenu": "Canvas/HowToPlayPanel"}})
    canvas(s)
    backdrop(s)
    # The top strip stays free for the banner.
    s.node("Logo", "Canvas", components={"UiRect": rect([0.5, 1], [0, -330], [300, 300]),
                                         "Image": {"sprite": FE + "logo.png", "preserveAspect": True}})
    text(s, "Title", "Canvas", "STUNTLINE", [0.5, 1], [0, -540], [1200, 130], 120.0, GOLDEN)
    icon_button(s, "PlayButton", "Canvas", FE + "play.png", [0.5, 0], [0, 250], [240, 240],
                [call("MainMenuManager", "MainMenuManager", "Play")], "Play")
    icon_button(s, "RateUsButton", "Canvas", FE + "rate.png", [0.5, 0], [-420, 210], [160, 160],
                [call("MainMenuManager", "MainMenuManager", "RateUs")], "Rate us")
    icon_button(s, "MoreGamesButton", "Canvas", FE + "more.png", [0.5, 0], [420, 210], [160, 160],
                [call("MainMenuManager", "MainMenuManager", "MoreGames")], "More games")
    icon_button(s, "HowToPlayButton", "Canvas", FE + "info.png", [0, 0], [110, 110], [120, 120],
                [call("UIManager", "UIManager", "ShowMenu")])
    icon_button(s, "SettingsButton", "Canvas", GAME + "settings.png", [1, 0], [-110, 110], [120, 120],
                [call("Canvas/SettingsPanel", "PanelToggle", "Show")])
    native_ad_panel(s)
    settings_panel(s)

    # Active as built: its UIManager hides it when the scene is created.
    # 20 units low, so that its frame stays clear of the top banner.
    y = -20
    p = dim_panel(s, "HowToPlayPanel", "How to play", (1240, 780), active=True, y=y)
    text(s, "Body", p,
         "Drive over ramps and loops to the finish. Steer with the on-screen buttons or the wheel "
         "(choose in the settings), or with the arrow keys. Pass the checkpoints: after a fall, a video "
         "puts you back at the last one. Each new level pays coins; spend them on faster cars.",
         [0.5, 0.5], [0, y + 20], [1080, 400], 38.0, [0.92, 0.94, 1, 1])
    text_button(s, "CloseButton", p, "Got it", [0.5, 0.5], [0, y - 290],
                [call("UIManager", "UIManager", "HideMenu")], face="button_green")

    p = dim_panel(s, "ExitPanel", "Leaving so soon?", (1000, 620), comment="Exit confirmation: the back key.")
    text(s, "Question", p, "Do you want to quit the game?", [0.5, 0.5], [0, 40], [880, 120], 46.0)
    text_button(s, "YesButton", p, "Yes", [0.5, 0.5], [-220, -180],
                [call("MainMenuManager", "MainMenuManager", "YesQuitGame")], face="button_red", size=(360, 130))
    text_button(s, "NoButton", p, "No", [0.5, 0.5], [220, -180],
                [call("MainMenuManager", "MainMenuManager", "NoStayInGame")], face="button_green", size=(360, 130))
    loading_panel(s, "LoadingPanel")
    s.write("scenes", "MainMenu.toml")


def levels():
    s = Scene(["Level selection: 15 level buttons in level order (each with its lock overlay as its",
               "first child), the back button and the loading screen.",
               "Generated by tools/scenes/make_frontend_scenes.py."])
    common_head(s, ads=True, comment_assets="A registry of its own so that the scene can be started alone.")
    flat_camera(s)
    s.node("LevelManager", components={"LevelManager": {
        "loadingBar": "Canvas/LoadingScreen/Bar",
        "loadingScreen": "Canvas/LoadingScreen",
        "levelsParent": "Canvas/LevelButtons",
        "levelParentCount": LEVELS}})
    s.node("LevelRecords", components={"LevelRecords": {"levelsParent": "Canvas/LevelButtons"},
                                       "BackKey": {"button": "Canvas/BackButton",
                                                   "blockers": ["Canvas/LoadingScreen"]}})
    canvas(s)
    backdrop(s)
    # The top strip stays free for the banner (150 units of the 1080 high layout).
    text(s, "Title", "Canvas", "Select a level", [0.5, 1], [0, -200], [1200, 80], 66.0, GOLDEN)
    icon_button(s, "BackButton", "Canvas", FE + "back.png", [0, 1], [110, -110], [130, 130],
                [call("LevelManager", "LevelManager", "BackToMainMenu")])
    grid = s.node("LevelButtons", "Canvas", comment="Button n plays level n; only the first is open as built.",
                  components={"UiRect": rect([0.5, 0.5], [0, -80], [1500, 780])})
    cols, tile, gap = 5, 200, 90
    for n in range(LEVELS):
        row, col = divmod(n, cols)
        x = (col - (cols - 1) / 2) * (tile + gap)
        y = (1 - row) * (tile + gap * 0.5 + 20)
        b = s.node(f"Level{n:02d}", grid, components={
            "UiRect": rect([0.5, 0.5], [x, y], [tile, tile]),
            "Image": {"sprite": FE + "level_tile.png"},
            "Button": {"interactable": n == 0,
                       "onClick": [call("LevelManager", "LevelManager", "PlayLevel", n)]}})
        # First child: the lock overlay, drawn over the tile and under the number.
        s.node("Lock", b, active=n != 0, components={
            "UiRect": FULL, "Image": {"sprite": FE + "lock.png", "raycastTarget": False}})
        # In the middle of the tile's face (above its drop shadow), open or locked: a locked
        # tile's padlock sits in its lower right corner.
        text(s, "Number", b, str(n + 1), [0.5, 0.5], [0, 4], [tile, 100], 76.0)
        # The medal and best time kept for the level (LevelRecords fills it in), under the tile.
        text(s, "Record", b, "", [0.5, 0], [0, -24], [300, 44], 32.0)
    loading_panel(s, "LoadingScreen")
    s.write("scenes", "Levels.toml")


def car_table():
    with open(os.path.join(ROOT, "content", "prefabs", "GameAssets.toml"), "rb") as f:
        prefab = tomllib.load(f)
    for node in prefab["node"]:
        table = node.get("components", {}).get("GameAssets", {}).get("carDataArray")
        if table is not None:
            return table
    raise SystemExit("content/prefabs/GameAssets.toml has no carDataArray")


def stat_row(s, parent, name, label, icon, y, value):
    row = s.node(name, parent, components={"UiRect": rect([0.5, 0.5], [0, y], [600, 80])})
    s.node("Icon", row, components={"UiRect": rect([0, 0.5], [36, 0], [60, 60]),
                                    "Image": {"sprite": FE + icon, "raycastTarget": False}})
    text(s, "Label", row, label, [0, 0.5], [170, 0], [200, 60], 34.0, align="MiddleLeft")
    s.node("BarBack", row, components={"UiRect": rect([1, 0.5], [-170, 0], [320, 36]),
                                       "Image": {"sprite": GAME + "bar_back.png", "raycastTarget": False}})
    return s.node("Bar", row, components={"UiRect": rect([1, 0.5], [-170, 0], [312, 28]),
                                          "Image": {"sprite": GAME + "bar_fill.png", "fillMethod": "Horizontal",
                                                    "fillOrigin": "Left", "fillAmount": value / 100.0,
                                                    "raycastTarget": False}})


def player_selection():
    cars = car_table()
    car0 = cars[0]
    s = Scene(["The car showroom: one car on the turning stand at a time, the arrows, its stat bars and",
               "price, the coin counter, buying, coins for a video, and the way on to level selection.",
               "Built in the state for car 0. Generated by tools/scenes/make_frontend_scenes.py."])
    common_head(s, ads=True, comment_assets="A registry of its own so that the scene can be started alone.")
    s.node("RenderSettings", components={"RenderSettings": {"ambientColor": [0.6, 0.64, 0.78, 1],
                                                            "ambientIntensity": 0.9}})
    s.node("Sun", rotation=[45, -35, 0], components={"Light": {"intensity": 1.7, "color": [1, 0.97, 0.92, 1]}})
    s.node("MainCamera", tag="MainCamera", position=[0, 4.2, -12.5], rotation=[14, 0, 0], components={
        "Camera": {"clearFlags": "SolidColor", "backgroundColor": [0.09, 0.1, 0.16, 1], "fieldOfView": 42.0},
        "AudioListener": {}})
    floor = {"MeshRenderer": {"mesh": "builtin:plane", "material": "materials/frontend/showroom_floor.toml"}}
    s.node("Floor", position=[0, 0, 0], scale=[6, 1, 6], components=floor)
    s.node("BackWall", position=[0, 6, 14], scale=[60, 12, 0.5], components={
        "MeshRenderer": {"mesh": "builtin:box", "material": "materials/frontend/showroom_wall.toml"}})
    for name, y, mat in (("LightStripHigh", 2.7, "showroom_strip_blue"), ("LightStripLow", 1.4, "showroom_strip_orange")):
        s.node(name, position=[0, y, 13.7], scale=[44, 0.18, 0.1], components={
            "MeshRenderer": {"mesh": "builtin:box", "material": f"materials/frontend/{mat}.toml"}})
    # Set back from the camera so that, turning, it stays clear of the stat bars (bottom left) and
    # the buy button (bottom right) on 16:9 screens, the narrowest the game is laid out for.
    s.node("Stand", position=[0, 0.12, 1.5], comment="The stand turns slowly; the cars stand on its top.",
           components={"Turntable": {"degreesPerSecond": 18.0}})
    s.node("Plinth", "Stand", scale=[7.2, 0.24, 7.2], components={
        "MeshRenderer": {"mesh": "builtin:cylinder", "material": "materials/frontend/showroom_stand.toml"}})
    s.node("Rim", "Stand", position=[0, -0.04, 0], scale=[7.5, 0.2, 7.5], components={
        "MeshRenderer": {"mesh": "builtin:cylinder", "material": "materials/frontend/showroom_rim.toml"}})
    s.node("Cars", "Stand", position=[0, 0.12, 0], rotation=[0, 35, 0],
           comment="One model per row of the car table, in table order; only car 0 shows as built.")
    for i in range(len(cars)):
        # The same model as the car on the course (prefabs/cars, written with the gameplay scene).
        # Raised so that its tyres stand on the stand (a car's ground is 0.55 m below its origin).
        s.node(f"Car{i}", "Stand/Cars", position=[0, 0.55, 0], prefab=f"prefabs/cars/Car{i}.toml", active=i == 0)

    s.node("PlayerSelectionManager", components={"PlayerSelectionManager": {
        "playerModels": [f"Stand/Cars/Car{i}" for i in range(len(cars))],
        "successPanel": "Canvas/SuccessPanel",
        "notEnoughCoinsPanel": "Canvas/NotEnoughCoinsPanel",
        "leftButton": "Canvas/LeftButton",
        "rightButton": "Canvas/RightButton",
        "selectButton": "Canvas/SelectButton",
        "speedBar": "Canvas/Stats/Speed/Bar",
        "handleBar": "Canvas/Stats/Handling/Bar",
        "AccelBar": "Canvas/Stats/Acceleration/Bar",
        "coins": "Canvas/CoinsBar/CoinsValue",
        "boughtButton": "Canvas/BuyButton"},
        # Escape goes back as the back button does, unless a panel is up.
        "BackKey": {"button": "Canvas/BackButton",
                    "blockers": ["Canvas/SuccessPanel", "Canvas/NotEnoughCoinsPanel"]}})

    canvas(s)
    m = "PlayerSelectionManager"
    icon_button(s, "BackButton", "Canvas", FE + "back.png", [0, 1], [110, -110], [130, 130],
                [call(m, m, "LoadMenuScene")])
    # The top strip stays free for the main menu's banner, which stays up here: title and coins
    # sit below it (the banner is 150 units of the 1080 high layout, centred).
    text(s, "Title", "Canvas", "Choose your car", [0.5, 1], [0, -215], [1000, 100], 70.0, GOLDEN)
    bar = s.node("CoinsBar", "Canvas", components={"UiRect": rect([1, 1], [-330, -215], [420, 100]),
                                                   "Image": {"color": [0, 0, 0, 0.45]}})
    s.node("CoinIcon", bar, components={"UiRect": rect([0, 0.5], [60, 0], [76, 76]),
                                        "Image": {"sprite": GAME + "coin.png", "raycastTarget": False}})
    text(s, "CoinsValue", bar, "0", [0, 0.5], [250, 0], [260, 90], 56.0, GOLDEN, "MiddleLeft")
    icon_button(s, "CoinsVideoButton", "Canvas", FE + "video_coins.png", [1, 1], [-60, -100], [110, 110],
                [call(m, m, "RewardCoin")])
    text(s, "CoinsVideoLabel", "Canvas", "+500", [1, 1], [-60, -180], [160, 44], 32.0, GOLDEN)
    # Left hidden at car 0; right shown while there is a car to its right.
    s.node("LeftButton", "Canvas", active=False, components={
        "UiRect": rect([0, 0.5], [150, 60], [140, 200]),
        "Image": {"sprite": FE + "arrow_left.png", "preserveAspect": True},
        "Button": {"onClick": [call(m, m, "Left")]}})
    s.node("RightButton", "Canvas", active=len(cars) > 1, components={
        "UiRect": rect([1, 0.5], [-150, 60], [140, 200]),
        "Image": {"sprite": FE + "arrow_right.png", "preserveAspect": True},
        "Button": {"onClick": [call(m, m, "Right")]}})

    stats = s.node("Stats", "Canvas", components={"UiRect": rect([0, 0], [380, 175], [660, 270]),
                                                  "Image": {"color": [0, 0, 0, 0.45]}})
    stat_row(s, stats, "Speed", "Speed", "stat_speed.png", 80, car0["speed"])
    stat_row(s, stats, "Handling", "Handling", "stat_handling.png", 0, car0["handling"])
    stat_row(s, stats, "Acceleration", "Accel.", "stat_accel.png", -80, car0["accel"])

    text_button(s, "SelectButton", "Canvas", "Select", [1, 0], [-330, 120], [call(m, m, "LoadLevelScene")],
                face="button_green", size=(440, 140), font_size=52.0, interactable=bool(car0["isBought"]))
    # The car's name over the stand, and why a car not owned cannot be selected (ShowroomLabels).
    text(s, "CarName", "Canvas", CAR_NAMES[0], [0.5, 1], [0, -315], [900, 90], 64.0)
    text(s, "LockReason", "Canvas", "", [1, 0], [-340, 36], [700, 44], 28.0, GOLDEN, wrap=False)
    s.node("ShowroomLabels", components={"ShowroomLabels": {
        "carNames": CAR_NAMES, "nameText": "Canvas/CarName", "selectLabel": "Canvas/SelectButton/Label",
        "lockReason": "Canvas/LockReason"}})
    # The buy button: its first text label is the price.
    buy = s.node("BuyButton", "Canvas", active=not car0["isBought"], components={
        "UiRect": rect([1, 0], [-330, 290], [440, 140]),
        "Image": {"sprite": FE + "button_orange.png"},
        "Button": {"onClick": [call(m, m, "BuyItem")]}})
    s.node("CoinIcon", buy, components={"UiRect": rect([0, 0.5], [80, 4], [70, 70]),
                                        "Image": {"sprite": GAME + "coin.png", "raycastTarget": False}})
    text(s, "Price", buy, str(car0["price"]), [0, 0.5], [250, 4], [240, 90], 52.0, align="MiddleLeft")
    text(s, "Label", buy, "BUY", [1, 0.5], [-70, 4], [110, 70], 36.0, GOLDEN)

    p = dim_panel(s, "SuccessPanel", "It's yours!", (1000, 600), comment="After a purchase.")
    text(s, "Message", p, "The car is in your garage. Tap Select to take it to the track.",
         [0.5, 0.5], [0, 20], [860, 160], 42.0)
    text_button(s, "CloseButton", p, "Great", [0.5, 0.5], [0, -190], [call(m, m, "CloseSuccessPanel")])
    p = dim_panel(s, "NotEnoughCoinsPanel", "Not enough coins", (1000, 600), comment="When the coins fall short.")
    text(s, "Message", p, "Win levels or watch a video for 500 coins, then come back.",
         [0.5, 0.5], [0, 20], [860, 160], 42.0)
    text_button(s, "CloseButton", p, "OK", [0.5, 0.5], [0, -190], [call(m, m, "CloseNotEnoughCoinPanel")],
                face="button_blue")
    s.write("scenes", "PlayerSelection.toml")


def materials():
    d = os.path.join(ROOT, "content", "materials", "frontend")
    os.makedirs(d, exist_ok=True)
    for name, comment, color in (("showroom_floor", "Showroom floor.", [0.16, 0.17, 0.22, 1]),
                                 ("showroom_wall", "Showroom back wall.", [0.12, 0.13, 0.2, 1]),
                                 ("showroom_stand", "The turning stand.", [0.62, 0.64, 0.7, 1]),
                                 ("showroom_rim", "The stand's rim.", [0.98, 0.58, 0.12, 1])):
        with open(os.path.join(d, name + ".toml"), "w") as f:
            f.write(f"# {comment}\nshader = \"Lit\"\n[properties]\n_Color = {fmt(color)}\n")
    for name, color in (("showroom_strip_blue", [0.35, 0.7, 1.0, 1]), ("showroom_strip_orange", [1.0, 0.62, 0.2, 1])):
        with open(os.path.join(d, name + ".toml"), "w") as f:
            f.write(f"# A light strip on the showroom wall: unlit, so it glows the same in any light.\n"
                    f"shader = \"Unlit\"\n[properties]\n_Color = {fmt(color)}\n")


if __name__ == "__main__":
    materials()
    splash()
    main_menu()
    levels()
    player_selection()
