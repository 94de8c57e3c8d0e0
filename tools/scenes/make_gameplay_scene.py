#!/usr/bin/env python3
"""Writes the gameplay scene content/scenes/GamePlay.toml and the registry prefab
content/prefabs/GameAssets.toml. The scene is regular content and may be edited by hand; this
script lays out its repetitive parts (15 levels, the cars, the panels and their buttons) from the
tables below. Run: python3 tools/scenes/make_gameplay_scene.py"""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LEVELS = 15
SPRITES = "sprites/game/"

# One row per car: ratings and price for the registry's car table, tuning for its vehicle
# controller, colour of its body. Car 0 is owned from the start.
CARS = [
    dict(name="Rookie", speed=55, accel=50, handling=70, price=0, bought=True, color=[0.85, 0.16, 0.14, 1],
         trim=[0.95, 0.95, 0.92, 1],
         tuning=dict(mass=1200.0, engineForce=7000.0, topSpeed=38.0, frictionSlip=2.3),
         # A boxy hatchback: tall cabin set back, a small roof spoiler.
         model=dict(body=[1.8, 0.6, 3.8], bodyAt=[0, 0.12, 0], cabin=[1.5, 0.55, 1.9], cabinAt=[0, 0.65, -0.35],
                    spoiler=[1.4, 0.08, 0.35], spoilerAt=[0, 0.95, -1.3], struts=0.0, nose=[1.7, 0.25, 0.5])),
    dict(name="Hornet", speed=65, accel=62, handling=66, price=2000, bought=False, color=[0.95, 0.75, 0.1, 1],
         trim=[0.08, 0.08, 0.09, 1],
         tuning=dict(mass=1150.0, engineForce=8000.0, topSpeed=41.0, frictionSlip=2.2),
         # A short coupe with a black stripe over the bonnet and a lip spoiler on the boot.
         model=dict(body=[1.75, 0.5, 3.7], bodyAt=[0, 0.1, 0], cabin=[1.45, 0.42, 1.5], cabinAt=[0, 0.52, -0.1],
                    spoiler=[1.6, 0.1, 0.4], spoilerAt=[0, 0.42, -1.7], struts=0.0, nose=[0.5, 0.52, 1.6])),
    dict(name="Vector", speed=78, accel=72, handling=60, price=5000, bought=False, color=[0.15, 0.45, 0.95, 1],
         trim=[0.9, 0.9, 0.95, 1],
         tuning=dict(mass=1250.0, engineForce=9500.0, topSpeed=45.0, frictionSlip=2.1),
         # A long, low grand tourer with a wing on struts.
         model=dict(body=[1.9, 0.45, 4.2], bodyAt=[0, 0.05, 0], cabin=[1.4, 0.36, 1.6], cabinAt=[0, 0.44, -0.2],
                    spoiler=[1.8, 0.08, 0.5], spoilerAt=[0, 0.78, -1.85], struts=0.45, nose=[1.8, 0.2, 0.6])),
    dict(name="Phantom", speed=92, accel=88, handling=74, price=12000, bought=False, color=[0.12, 0.12, 0.14, 1],
         trim=[0.2, 1.0, 0.45, 1],
         tuning=dict(mass=1300.0, engineForce=11500.0, topSpeed=50.0, frictionSlip=2.4),
         # A wide, flat racer: the lowest cabin, a big wing and bright green trim.
         model=dict(body=[2.0, 0.4, 4.3], bodyAt=[0, 0.02, 0], cabin=[1.3, 0.3, 1.4], cabinAt=[0, 0.36, -0.1],
                    spoiler=[2.1, 0.1, 0.6], spoilerAt=[0, 0.85, -1.95], struts=0.55, nose=[2.05, 0.12, 0.7])),
]

# Each car's looks (game/CarModel): body and glasshouse in metres, trim, spoiler or wing.
LOOKS = [
    # Rookie: a boxy hatchback, tall glasshouse set back, an upright tail and a roof spoiler.
    dict(length=3.8, width=1.8, clearance=0.22, height=0.6, noseLength=0.75, noseHeight=0.6, tailLength=0.25,
         tailHeight=0.9, cabinLength=2.15, cabinOffset=-0.35, cabinHeight=0.56, windscreen=0.3, rearWindow=0.08,
         cabinWidth=0.88, spoilerSize=[1.3, 0.06, 0.32], spoilerHeight=1.4, spoilerZ=-1.3, strutHeight=0.0),
    # Hornet: a short coupe with a long bonnet, a black stripe and a lip spoiler on the boot.
    dict(length=3.9, width=1.78, clearance=0.2, height=0.5, noseLength=1.05, noseHeight=0.5, tailLength=0.6,
         tailHeight=0.78, cabinLength=1.75, cabinOffset=-0.15, cabinHeight=0.44, windscreen=0.4, rearWindow=0.38,
         cabinWidth=0.82, stripeWidth=0.42, spoilerSize=[1.5, 0.06, 0.28], spoilerHeight=0.74, spoilerZ=-1.78,
         strutHeight=0.0),
    # Vector: a long, low grand tourer with a wing on struts.
    dict(length=4.3, width=1.9, clearance=0.18, height=0.45, noseLength=1.35, noseHeight=0.42, tailLength=0.65,
         tailHeight=0.8, cabinLength=1.75, cabinOffset=-0.25, cabinHeight=0.38, windscreen=0.42, rearWindow=0.42,
         cabinWidth=0.78, spoilerSize=[1.8, 0.06, 0.45], spoilerHeight=0.98, spoilerZ=-1.9, strutHeight=0.3),
    # Phantom: a wide, flat racer: the lowest cabin, a big wing and bright trim.
    dict(length=4.4, width=2.0, clearance=0.14, height=0.42, noseLength=1.45, noseHeight=0.32, tailLength=0.5,
         tailHeight=0.85, cabinLength=1.45, cabinOffset=-0.15, cabinHeight=0.32, windscreen=0.45, rearWindow=0.45,
         cabinWidth=0.7, stripeWidth=0.3, spoilerSize=[2.0, 0.07, 0.6], spoilerHeight=1.04, spoilerZ=-2.0,
         strutHeight=0.42),
]

# Wheel centres (x, z) in the car's frame, 0.2 m below its origin; the ground is 0.55 m below it.
GROUND = -0.55
WHEELS = (("WheelFL", -0.8, 1.3), ("WheelFR", 0.8, 1.3), ("WheelRL", -0.8, -1.3), ("WheelRR", 0.8, -1.3))


def write_car_prefabs():
    """One prefab per car: its CarModel and four wheel objects. The course's cars and the showroom
    both place these, so a car looks the same wherever it is."""
    d = os.path.join(ROOT, "content", "prefabs", "cars")
    os.makedirs(d, exist_ok=True)
    for i, (car, look) in enumerate(zip(CARS, LOOKS)):
        s = Scene()
        s.out.append(f'# The car "{car["name"]}": its looks, in the frame of the car\'s body (the ground {-GROUND} m below).')
        s.out.append("# Generated by tools/scenes/make_gameplay_scene.py.")
        s.out.append("")
        m = "materials/game/"
        s.node("CarModel", components={"CarModel": dict(look, groundHeight=GROUND, paint=f"{m}car{i}.toml", trim=f"{m}car{i}_trim.toml",
                                                        glass=f"{m}glass.toml", tyre=f"{m}tyre.toml", rim=f"{m}rim.toml",
                                                        headLamp=f"{m}head_lamp.toml", brakeLamp=f"{m}brake_lamp.toml")})
        for name, x, z in WHEELS:
            s.node(name, "CarModel", position=[x, -0.2, z])
        with open(os.path.join(d, f"Car{i}.toml"), "w") as f:
            f.write(s.text())


# Levels with a stunt car that drives up a ramp beside the track and leaps as the player starts:
# (level index, x of the show to the side of the course, z where its ramp stands).
RAMP_SHOWS = [(1, -26.0, 45.0), (5, -26.0, 40.0)]


# The course builder's textured surfaces (tools/textures/make_course_textures.py draws them).
COURSE_SURFACES = {
    "trackMaterial": "materials/course/track.toml", "bendMaterial": "materials/course/bend.toml",
    "rampMaterial": "materials/course/ramp.toml", "landingMaterial": "materials/course/landing.toml",
    "wallMaterial": "materials/course/wall.toml", "beamMaterial": "materials/course/beam.toml",
    "checkPointBanner": "materials/course/banner_checkpoint.toml",
    "finishBanner": "materials/course/banner_finish.toml", "slowMotionBanner": "materials/course/banner_slow.toml",
}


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
    def __init__(self):
        self.out = []

    def node(self, name, parent=None, comment=None, **values):
        if comment:
            self.out.append(f"# {comment}")
        self.out.append("[[node]]")
        self.out.append(f"name = {fmt(name)}")
        if parent:
            self.out.append(f"parent = {fmt(parent)}")
        components = values.pop("components", None)
        for k, v in values.items():
            if v is not None:
                self.out.append(f"{k} = {fmt(v)}")
        for ctype, fields in (components or {}).items():
            self.out.append(f"[node.components.{ctype}]")
            for k, v in fields.items():
                self.out.append(f"{k} = {fmt(v)}")
        self.out.append("")
        return (parent + "/" + name) if parent else name

    def text(self):
        return "\n".join(self.out)


def call(handler, target="GameManager", component="GameManager"):
    return {"target": target, "component": component, "handler": handler}


def rect(anchor, pos, size, pivot=None):
    r = {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        r["pivot"] = pivot
    return r


def button(s, name, parent, anchor, pos, size, sprite, calls, label=None, active=None, extra=None):
    comps = {"UiRect": rect(anchor, pos, size), "Image": {"sprite": SPRITES + sprite + ".png", "preserveAspect": True},
             "Button": {"onClick": calls}}
    if extra:
        comps.update(extra)
    path = s.node(name, parent, active=active, components=comps)
    if label:
        s.node("Label", path, components={
            "UiRect": rect([0.5, 0.0], [0, -28], [320, 44]),
            "Text": {"text": label, "fontSize": 30.0, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}})
    return path


def panel(s, name, title, size=(900, 620), y=0):
    """A full-screen dimmer with a framed box, its centre `y` units above the screen's. The top
    banner takes 150 units of the 1080: a box taller than 780 is set low enough to stay clear of
    it, and its contents move with it."""
    path = s.node(name, "Canvas", active=False, comment=f"{title} panel", components={
        "UiRect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "Image": {"color": [0, 0, 0, 0.55]}})
    s.node("Frame", path, components={
        "UiRect": rect([0.5, 0.5], [0, y], list(size)),
        "Image": {"sprite": SPRITES + "panel.png"}})
    s.node("Title", path, components={
        "UiRect": rect([0.5, 0.5], [0, y + size[1] / 2 - 70], [size[0] - 60, 80]),
        "Text": {"text": title, "fontSize": 56.0, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}})
    return path


def promotion(s, parent, name="Promotion", mirror_of=None, comment=None, y=0):
    components = {
        "UiRect": rect([0.5, 0.5], [0, y + 20], [384, 240]),
        "Image": {"sprite": SPRITES + "promo_ramp.png", "preserveAspect": True},
        "Button": {"onClick": [call("ClickToOpenURL")]}}
    if mirror_of:
        components["SpriteMirror"] = {"source": mirror_of}
    return s.node(name, parent, comment=comment, components=components)


def ramp_show(s, level, x, z):
    """A stand beside the course: a stunt car, hidden until it touches the ramp "Tramplin", drives
    at it from behind and leaps off with its lights, a burst and a trail."""
    show = s.node("RampShow", level, position=[x, 0, z])
    s.node("Stand", show, position=[0, -0.5, -15], scale=[10, 1, 70], components={
        "MeshRenderer": {"mesh": "builtin:box", "material": "materials/game/show_ground.toml"}, "BoxCollider": {}})
    s.node("Tramplin", show, position=[0, 0.9, 0], rotation=[-14, 0, 0], scale=[6, 0.4, 8], components={
        "MeshRenderer": {"mesh": "builtin:box", "material": "materials/game/ramp_show.toml"}, "BoxCollider": {}})
    s.node("Target", show, position=[0, 5, 45])
    car = s.node("StuntCar", show, position=[0, 0.6, -12], components={
        "Rigidbody": {"mass": 0.6},
        "BoxCollider": {"size": [1.8, 0.8, 4.0]},
        "TrailRenderer": {"time": 0.8, "startWidth": 0.1, "endWidth": 0.1, "startColor": [1, 0.6, 0.1, 1],
                          "endColor": [1, 0.2, 0.05, 0]},
        "Car": {"target": show + "/Target", "moveSpeed": 14.0, "ExplosionParticle": show + "/StuntCar/Burst",
                "carlights": show + "/StuntCar/Lights"}})
    s.node("Body", car, scale=[1.8, 0.5, 4.0], components={
        "MeshRenderer": {"mesh": "builtin:box", "material": "materials/game/car1.toml"}})
    s.node("Cabin", car, position=[0, 0.45, -0.3], scale=[1.4, 0.4, 1.8], components={
        "MeshRenderer": {"mesh": "builtin:box", "material": "materials/game/glass.toml"}})
    lights = s.node("Lights", car, position=[0, 0.1, 2.05])
    for side in (-1, 1):
        s.node("Lamp" + ("L" if side < 0 else "R"), lights, position=[side * 0.6, 0, 0], scale=[0.35, 0.2, 0.1],
               components={"MeshRenderer": {"mesh": "builtin:box", "material": "materials/game/ramp_show.toml"}})
    s.node("Burst", car, components={"ParticleSystem": {
        "main": {"duration": 0.6, "looping": False, "startLifetime": [0.4, 0.9], "startSpeed": [4.0, 9.0],
                 "startSize": [0.3, 0.8], "simulationSpace": "World"},
        "emission": {"rateOverTime": 0.0, "bursts": [{"time": 0.0, "count": 60}]},
        "colorOverLifetime": {"enabled": True, "start": [1, 0.8, 0.2, 1], "end": [0.9, 0.2, 0.05, 0]}}})


def write_prefab():
    s = Scene()
    s.out.append("# The run-long asset registry: sound table, car table and the background music.")
    s.out.append("# Instance it in the first scene of the game; later copies remove themselves.")
    s.out.append("")
    sounds = [
        {"sound": "ButtonClick", "audioClip": "sounds/button_click.wav"},
        {"sound": "LevelFail", "audioClip": "sounds/level_fail.wav"},
        {"sound": "LevelComplete", "audioClip": "sounds/level_complete.wav"},
        {"sound": "GameComplete", "audioClip": "sounds/game_complete.wav"},
        {"sound": "BGMusic", "audioClip": "sounds/music_loop.wav"},
    ]
    cars = [{"speed": c["speed"], "accel": c["accel"], "handling": c["handling"], "price": c["price"],
             "isBought": c["bought"]} for c in CARS]
    s.node("GameAssets", components={
        "GameAssets": {"soundAudioArray": sounds, "carDataArray": cars},
        # The player's saved settings (volumes, controls, keys), applied once the game has started.
        "PlayerSettingsAtStart": {},
        "AudioSource": {"clip": "sounds/music_loop.wav", "loop": True, "volume": 0.45, "playOnAwake": False,
                        "priority": 0}})
    with open(os.path.join(ROOT, "content", "prefabs", "GameAssets.toml"), "w") as f:
        f.write(s.text())


def write_materials():
    d = os.path.join(ROOT, "content", "materials", "game")
    for i, car in enumerate(CARS):
        with open(os.path.join(d, f"car{i}.toml"), "w") as f:
            f.write(f'# Body of the car "{car["name"]}": glossy paint.\nshader = "Lit"\n[properties]\n'
                    f'_Color = {fmt(car["color"])}\n_Specular = 0.7\n_Smoothness = 0.72\n')
        with open(os.path.join(d, f"car{i}_trim.toml"), "w") as f:
            f.write(f'# Stripes, spoiler and nose of the car "{car["name"]}".\nshader = "Lit"\n[properties]\n'
                    f'_Color = {fmt(car["trim"])}\n')
    with open(os.path.join(d, "ghost.toml"), "w") as f:
        f.write('# The ghost car of the best run: pale blue, mostly see-through.\nshader = "Transparent"\n[properties]\n'
                '_Color = [0.55, 0.8, 1.0, 0.35]\n')
    with open(os.path.join(d, "skid.toml"), "w") as f:
        f.write('# Skid marks: tyre rubber on the track, fading (the texture\'s alpha runs along v).\n'
                'shader = "Transparent"\n[properties]\n_MainTex = "textures/course/skid.png"\n'
                '_Color = [1, 1, 1, 0.85]\n_Specular = 0.0\n')
    with open(os.path.join(d, "glass.toml"), "w") as f:
        f.write('# Car windows: dark, with a sharp reflection.\nshader = "Lit"\n[properties]\n'
                '_Color = [0.16, 0.22, 0.3, 1]\n_Specular = 1.0\n_Smoothness = 0.9\n')
    with open(os.path.join(d, "tyre.toml"), "w") as f:
        f.write('# Tyres.\nshader = "Lit"\n[properties]\n_Color = [0.08, 0.08, 0.09, 1]\n_Specular = 0.1\n'
                '_Smoothness = 0.3\n')
    with open(os.path.join(d, "rim.toml"), "w") as f:
        f.write('# Wheel rims: polished alloy.\nshader = "Lit"\n[properties]\n_Color = [0.78, 0.79, 0.82, 1]\n'
                '_Specular = 0.9\n_Smoothness = 0.75\n')
    with open(os.path.join(d, "head_lamp.toml"), "w") as f:
        f.write('# Head lamps, lit.\nshader = "Lit"\n[properties]\n_Color = [0.95, 0.95, 0.9, 1]\n'
                '_EmissionColor = [0.7, 0.7, 0.62, 1]\n')
    with open(os.path.join(d, "brake_lamp.toml"), "w") as f:
        f.write('# Brake lamps at rest; braking brightens them.\nshader = "Lit"\n[properties]\n'
                '_Color = [0.55, 0.04, 0.03, 1]\n_EmissionColor = [0.3, 0.0, 0.0, 1]\n')
    with open(os.path.join(d, "ramp_show.toml"), "w") as f:
        f.write('# The stunt show ramp and its stand beside a course.\nshader = "Lit"\n[properties]\n_Color = [1.0, 0.85, 0.15, 1]\n')
    with open(os.path.join(d, "show_ground.toml"), "w") as f:
        f.write('# The stunt show stand.\nshader = "Lit"\n[properties]\n_Color = [0.25, 0.27, 0.3, 1]\n')


def write_scene():
    s = Scene()
    s.out.append("# The gameplay scene: one attempt at one level. Generated by tools/scenes/make_gameplay_scene.py;")
    s.out.append("# edits by hand are fine (then keep the script in step, or stop using it).")
    s.out.append("")
    s.node("GameAssets", prefab="prefabs/GameAssets.toml",
           comment="A registry of its own so that the scene can be started alone; removed when one already serves.")

    # The ad network controllers with the ids of settings/ads.toml; the run keeps the first ones.
    s.node("AdmobAdsController", comment="Ad controllers for a start in this scene; later copies remove themselves.",
           components={"AdmobAdsController": {
               "interstitialAndroidID": "stuntline-display-interstitial",
               "bannerAndroidID": "stuntline-display-banner",
               "rewardedVideoAndroidID": "stuntline-display-rewarded"}})
    s.node("VideoNetAdsController", components={"VideoNetAdsController": {"gameId": "stuntline-video-game"}})

    gm = {
        "totalLevels": LEVELS,
        "pausePanel": "Canvas/PausePanel",
        "levelCompletePanel": "Canvas/LevelCompletePanel",
        "levelFailPanel": "Canvas/LevelFailPanel",
        "settingPanel": "Canvas/SettingPanel",
        "gameCompletePanel": "Canvas/GameCompletePanel",
        "loadingPanel": "Canvas/LoadingPanel",
        "exitPanel": "Canvas/ExitPanel",
        "revivePanel": "Canvas/RevivePanel",
        "loadingBar": "Canvas/LoadingPanel/Bar",
        "soundButton": "Canvas/HUD/SoundButton",
        "steeringControl": "Canvas/SettingPanel/SteeringControl/Chosen",
        "buttonControl": "Canvas/SettingPanel/ButtonControl/Chosen",
        "videoButton": "Canvas/HUD/VideoButton",
        "coinsValue": "Canvas/HUD/CoinsValue",
        "promotionImage_LvlCom": "Canvas/LevelCompletePanel/Promotion",
        "promotionImage_LvlFail": "Canvas/LevelFailPanel/Promotion",
        "soundOn": SPRITES + "sound_on.png",
        "soundOff": SPRITES + "sound_off.png",
        "Levels": [f"Levels/Level{i:02d}" for i in range(LEVELS)],
        "LevelsStartPosition": [f"Levels/Level{i:02d}/Start" for i in range(LEVELS)],
        "Players": [f"Cars/Car{i}" for i in range(len(CARS))],
        "CheckPointParent": [f"Levels/Level{i:02d}/CheckPoints" for i in range(LEVELS)],
        "skybox": ["materials/game/sky_day.toml", "materials/game/sky_dusk.toml", "materials/game/sky_overcast.toml"],
        "gamePromotion": [SPRITES + "promo_ramp.png", SPRITES + "promo_loop.png", SPRITES + "promo_canyon.png"],
    }
    s.node("GameManager", comment="The play controller. Promotion links come from settings/game.toml.",
           components={"GameManager": gm})

    # The light is added up in linear values and tone mapped: a strong sun, a sky-blue fill.
    s.node("RenderSettings", components={"RenderSettings": {"ambientColor": [0.62, 0.66, 0.75, 1],
                                                            "ambientIntensity": 1.0}})
    s.node("Sun", rotation=[50, -30, 0], components={"Light": {"intensity": 1.6}})
    s.node("Landscape", comment="Land far below the courses and hills all round.",
           components={"Landscape": {"groundMaterial": "materials/course/ground.toml",
                                     "hillMaterial": "materials/course/hills.toml",
                                     "farHillMaterial": "materials/course/hills_far.toml"}})

    s.node("ChaseCamera", tag="MainCamera", position=[0, 4, -9], comment="Follows the car.",
           components={"Camera": {"fieldOfView": 60.0, "farClipPlane": 1500.0}, "AudioListener": {},
                       "ChaseCamera": {"distance": 7.0, "height": 2.8}})

    s.node("Levels", comment="One course per level, all inactive until the controller picks one.")
    for i in range(LEVELS):
        # Each course faces its own way, so that the light and the sky fall differently on it.
        lvl = s.node(f"Level{i:02d}", "Levels", active=False, rotation=[0, (i * 37) % 360, 0],
                     components={"CourseBuilder": dict({"course": f"levels/level{i:02d}.toml"}, **COURSE_SURFACES)})
        s.node("Start", lvl, position=[0, 0.9, 0])
        s.node("CheckPoints", lvl)
        for show_level, x, z in RAMP_SHOWS:
            if show_level == i:
                ramp_show(s, lvl, x, z)

    s.node("Cars", comment="One car per row of the car table, all inactive until chosen.")
    for i, car in enumerate(CARS):
        c = s.node(f"Car{i}", "Cars", active=False, tag="Player", components={
            "Rigidbody": {"mass": car["tuning"]["mass"]},
            # No friction on the body: it slides along walls and off kerbs instead of hanging on them.
            "BoxCollider": {"size": [1.8, 0.6, 4.0], "center": [0, 0.1, 0], "friction": 0.0},
            # The game's CarRescue puts a tipped car back at its last checkpoint, so the kit's own
            # righting in place is off.
            "CarController": {"settings": dict(car["tuning"], flipRecoveryDelay=0.0), "wheels": [f"Cars/Car{i}/Model/{w}" for w, _, _ in WHEELS]},
            # The engine note follows the car's speed through its gears.
            "EngineSound": {"clip": "sounds/engine_loop.wav", "idleVolume": 0.25, "maxVolume": 0.7},
            "CarEngineSound": {},
            # Dust, a puff on hard landings, sparks off the walls, a wider view at speed.
            "CarEffects": {},
            # Rubber left on the track by sliding rear tyres.
            "SkidMarks": {"material": "materials/game/skid.toml"},
            # Half a second in the air: the car's own camera and half-speed time, until ground.
            "ShaskaDetection": {"chaseCam": "ChaseCamera", "carCam": f"Cars/Car{i}/CarCam"}})
        # The looks, in the car's own frame.
        s.node("Model", c, prefab=f"prefabs/cars/Car{i}.toml")
        car["wheels"] = [f"{c}/Model/{w}" for w, _, _ in WHEELS]
        s.node("CarCam", c, active=False, components={
            "Camera": {"fieldOfView": 65.0, "farClipPlane": 1500.0}, "CarCamera": {}})

    # The best run's ghost: each car's own model (the prefab the course and the showroom place) in
    # a see-through material, no collider, no physics. RaceClock moves it along the saved run,
    # shows it only when there is one and shows the model of the car that drove it.
    g = s.node("GhostCar", active=False, comment="The ghost of the level's best run.")
    see_through = "materials/game/ghost.toml"
    for i in range(len(CARS)):
        s.node(f"Car{i}", g, active=False, prefab=f"prefabs/cars/Car{i}.toml",
               components={"CarModel": {part: see_through for part in
                                        ("paint", "trim", "glass", "tyre", "rim", "headLamp", "brakeLamp")}})

    # --- UI ---
    s.node("Canvas", comment="HUD and panels, laid out for 1920 x 1080.",
           components={"Canvas": {"scaleMode": "ScaleToFit", "referenceResolution": [1920, 1080]}})
    hud = s.node("HUD", "Canvas", components={"UiRect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}})
    s.node("CoinsIcon", hud, components={"UiRect": rect([0, 1], [70, -60], [72, 72]),
                                          "Image": {"sprite": SPRITES + "coin.png"}})
    # The yellow count is lost on a pale sky without a plate of its own (see the plates below).
    s.node("CoinsBack", hud, components={
        "UiRect": rect([0, 1], [112, -60], [0, 72], [0, 0.5]),
        "Image": {"color": [0, 0, 0, 0.35], "raycastTarget": False},
        "LabelBacking": {"labels": ["Canvas/HUD/CoinsValue"], "padding": 20.0}})
    s.node("CoinsValue", hud, components={
        "UiRect": rect([0, 1], [132, -60], [240, 72], [0, 0.5]),
        "Text": {"text": "0", "fontSize": 52.0, "alignment": "MiddleLeft", "color": [1, 0.9, 0.3, 1]}})
    button(s, "PauseButton", hud, [1, 1], [-80, -80], [120, 120], "pause", [call("PauseButton")])
    button(s, "SoundButton", hud, [1, 1], [-220, -80], [120, 120], "sound_on", [call("Sound")])
    button(s, "SettingsButton", hud, [1, 1], [-360, -80], [120, 120], "settings", [call("SettingsButton")])
    button(s, "VideoButton", hud, [0, 1], [110, -170], [110, 110], "video", [call("ShowRewardedVideo")])

    # The race against the clock: time (and the limit) at the top, level and checkpoints beside
    # them, the split under the time for a moment, the speed above the pedals.
    def label(name, anchor, pos, size, text, font, align="MiddleCenter", color=(1, 1, 1, 1), active=None, pivot=None):
        return s.node(name, hud, active=active, components={
            "UiRect": rect(anchor, pos, size, pivot),
            "Text": {"text": text, "fontSize": font, "alignment": align, "color": list(color), "wrap": False}})
    # Every label sits on a dark plate as wide as its words (LabelBacking): white text over a
    # bright sky, the white kerbs or a checkpoint banner stays readable, and a plate covers no
    # more of the view than it must. A plate comes before its labels, so it is drawn under them.
    def plate(name, anchor, pos, height, labels, pivot):
        return s.node(name, hud, components={
            "UiRect": rect(anchor, pos, [0, height], pivot),
            "Image": {"color": [0, 0, 0, 0.35], "raycastTarget": False},
            "LabelBacking": {"labels": [f"Canvas/HUD/{l}" for l in labels], "padding": 20.0}})
    # The clock sits in the top right corner under the buttons, right-aligned like the speed: the
    # middle of the view, between the top banner ad (which the menu asks for and nothing takes
    # down) and the horizon, is where the course ahead and its far banners are seen. The plates
    # in the corners end above a quarter of the screen's height: far parts of a course, which
    # lie high over the ground, show their banners from there down to the horizon.
    plate("RaceBack", [1, 1], [-20, -197], 106, ["RaceTime", "RaceLimit"], [1, 0.5])
    label("RaceTime", [1, 1], [-40, -180], [400, 70], "0:00.00", 64.0, align="MiddleRight", pivot=[1, 0.5])
    label("RaceLimit", [1, 1], [-40, -232], [500, 32], "", 26.0, align="MiddleRight", color=(0.85, 0.85, 0.85, 1),
          pivot=[1, 0.5])
    plate("SplitBack", [1, 1], [-20, -326], 64, ["RaceSplit"], [1, 0.5])
    label("RaceSplit", [1, 1], [-40, -326], [700, 60], "", 44.0, align="MiddleRight", active=False, pivot=[1, 0.5])
    # Beside the video button and below the top banner ad; the plate starts a margin left of the
    # words.
    plate("InfoBack", [0, 1], [190, -200], 96, ["LevelName", "CheckPoints"], [0, 0.5])
    label("LevelName", [0, 1], [210, -176], [700, 46], "Level 1", 32.0, align="MiddleLeft", pivot=[0, 0.5])
    label("CheckPoints", [0, 1], [210, -224], [400, 46], "CP 0/0", 32.0, align="MiddleLeft", pivot=[0, 0.5])
    # Right-aligned: the plate ends a margin right of the words.
    plate("SpeedBack", [1, 0], [-60, 330], 72, ["Speed"], [1, 0.5])
    label("Speed", [1, 0], [-260, 330], [360, 70], "0 km/h", 56.0, align="MiddleRight")

    # The on-screen driving controls of the chosen scheme (the settings panel switches them).
    ctl = s.node("Controls", hud, components={
        "UiRect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "OnScreenControls": {"touchButtons": "Canvas/HUD/Controls/TouchButtons",
                             "steeringWheel": "Canvas/HUD/Controls/Wheel"}})
    stretch = {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}

    def drive_buttons(panel, buttons):
        for name, sprite, action, anchor, pos, size in buttons:
            s.node(name, panel, components={"UiRect": rect(anchor, pos, size),
                                            "Image": {"sprite": SPRITES + sprite + ".png", "preserveAspect": True},
                                            "DriveButton": {"action": action}})
    # Both schemes share the right thumb's buttons: the pedals, and the handbrake left of the brake
    # pedal and lower than it, where the thumb slides to from either pedal for a handbrake turn.
    right_thumb = (("Handbrake", "handbrake", "Handbrake", [1, 0], [-540, 125], [140, 140]),
                   ("Brake", "pedal_brake", "Brake", [1, 0], [-360, 150], [150, 190]),
                   ("Throttle", "pedal_gas", "Throttle", [1, 0], [-160, 160], [160, 210]))
    tb = s.node("TouchButtons", ctl, components={"UiRect": stretch})
    drive_buttons(tb, (("Left", "left", "Left", [0, 0], [150, 150], [200, 200]),
                       ("Right", "right", "Right", [0, 0], [390, 150], [200, 200])) + right_thumb)
    wh = s.node("Wheel", ctl, active=False, components={"UiRect": stretch})
    s.node("SteeringWheel", wh, components={"UiRect": rect([0, 0], [230, 230], [360, 360]),
                                            "RotatingImage": {"sprite": SPRITES + "wheel.png"},
                                            "SteeringWheel": {}})
    drive_buttons(wh, right_thumb)

    s.node("RaceClock", "Canvas", comment="Times the attempt and shows it on the HUD and the end panels.",
           components={"RaceClock": {
               "timeText": "Canvas/HUD/RaceTime", "limitText": "Canvas/HUD/RaceLimit",
               "speedText": "Canvas/HUD/Speed", "levelText": "Canvas/HUD/LevelName",
               "checkPointsText": "Canvas/HUD/CheckPoints", "splitText": "Canvas/HUD/RaceSplit",
               "resultText": "Canvas/LevelCompletePanel/Result", "failResultText": "Canvas/LevelFailPanel/Result",
               "newBestBadge": "Canvas/LevelCompletePanel/NewBest", "ghostCar": "GhostCar"}})

    # A stuck or tipped car is put back on the course behind this fade (over the HUD, under the panels).
    s.node("RescueFade", "Canvas", components={
        "UiRect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "Image": {"color": [0, 0, 0, 0], "raycastTarget": False},
        "AudioSource": {"clip": "sounds/car_reset.wav", "volume": 0.8, "playOnAwake": False},
        "CarRescue": {"fade": "Canvas/RescueFade", "sound": "Canvas/RescueFade"}})

    p = panel(s, "PausePanel", "Paused")
    button(s, "Resume", p, [0.5, 0.5], [-270, -60], [150, 150], "resume", [call("ResumeButton")], "Resume")
    button(s, "Settings", p, [0.5, 0.5], [-90, -60], [150, 150], "settings", [call("SettingsButton")], "Settings")
    button(s, "Replay", p, [0.5, 0.5], [90, -60], [150, 150], "replay",
           [call("Show", "Canvas/LoadingPanel", "PanelToggle"), call("ReplayButton")], "Replay")
    button(s, "MainMenu", p, [0.5, 0.5], [270, -60], [150, 150], "menu", [call("GoToMainMenu")], "Menu")

    dy = -40
    p = panel(s, "SettingPanel", "Settings", (1100, 800), y=dy)
    # Shows the HUD button's picture, which the controller keeps in step with the sound setting.
    button(s, "SoundToggle", p, [0.5, 0.5], [-300, dy + 60], [150, 150], "sound_on", [call("Sound")], "Sound",
           extra={"SpriteMirror": {"source": "Canvas/HUD/SoundButton"}})
    for name, sprite, handler, x in (("ButtonControl", "buttons", "SetCarButtonsControl", 0),
                                      ("SteeringControl", "steering", "SetCarSteeringControl", 300)):
        b = button(s, name, p, [0.5, 0.5], [x, dy + 60], [150, 150], sprite, [call(handler)],
                   "Buttons" if name == "ButtonControl" else "Wheel")
        # The tick marks the chosen control scheme; touch buttons are the default.
        s.node("Chosen", b, components={"UiRect": rect([1, 1], [-10, -10], [60, 60]),
                                         "Image": {"sprite": SPRITES + "yes.png",
                                                   "raycastTarget": False,
                                                   "enabled": name == "ButtonControl"}})
    # The player's settings kept from run to run, the same as the main menu's panel shows.
    sp = s.node("PlayerSettings", p, components={
        "UiRect": rect([0.5, 0.5], [0, dy - 125], [1100, 100]),
        "SettingsPanel": {"musicValue": p + "/PlayerSettings/Music/Value", "effectsValue": p + "/PlayerSettings/Effects/Value",
                          "cameraValue": p + "/PlayerSettings/Camera/Label", "ghostValue": p + "/PlayerSettings/Ghost/Label"}})
    def small(name, parent, pos, size, label, handler, font=34.0):
        b = s.node(name, parent, components={"UiRect": rect([0.5, 0.5], pos, size),
                                              "Image": {"color": [0.18, 0.32, 0.62, 0.95]},
                                              "Button": {"onClick": [call(handler, sp, "SettingsPanel")]}})
        s.node("Label", b, components={"UiRect": rect([0.5, 0.5], [0, 0], size),
                                       "Text": {"text": label, "fontSize": font, "alignment": "MiddleCenter",
                                                "color": [1, 1, 1, 1], "raycastTarget": False}})
        return b
    for name, label, x in (("Music", "Music", -375), ("Effects", "Effects", -105)):
        g = s.node(name, sp, components={"UiRect": rect([0.5, 0.5], [x, 0], [260, 100])})
        s.node("Name", g, components={"UiRect": rect([0.5, 0.5], [0, 30], [260, 34]),
                                      "Text": {"text": label, "fontSize": 28.0, "alignment": "MiddleCenter",
                                               "color": [0.85, 0.85, 0.85, 1], "raycastTarget": False}})
        small("Down", g, [-90, -20], [64, 56], "-", name + "Down", 44.0)
        s.node("Value", g, components={"UiRect": rect([0.5, 0.5], [0, -20], [110, 56]),
                                       "Text": {"text": "100 %", "fontSize": 30.0, "alignment": "MiddleCenter",
                                                "color": [1, 1, 1, 1], "raycastTarget": False}})
        small("Up", g, [90, -20], [64, 56], "+", name + "Up", 44.0)
    small("Camera", sp, [155, -20], [220, 56], "Chase", "ToggleCamera")
    s.node("CameraName", sp, components={"UiRect": rect([0.5, 0.5], [155, 28], [220, 34]),
                                         "Text": {"text": "Camera", "fontSize": 28.0, "alignment": "MiddleCenter",
                                                  "color": [0.85, 0.85, 0.85, 1], "raycastTarget": False}})
    small("Ghost", sp, [395, -20], [220, 56], "On", "ToggleGhost")
    s.node("GhostName", sp, components={"UiRect": rect([0.5, 0.5], [395, 28], [220, 34]),
                                        "Text": {"text": "Ghost car", "fontSize": 28.0, "alignment": "MiddleCenter",
                                                 "color": [0.85, 0.85, 0.85, 1], "raycastTarget": False}})
    button(s, "BackToMenu", p, [0.5, 0.5], [-150, dy - 250], [130, 130], "pause", [call("SettingCloseButton")], "Pause menu")
    button(s, "BackToDriving", p, [0.5, 0.5], [150, dy - 250], [130, 130], "resume", [call("BackFromSetting")], "Drive")

    # The panels are tall enough for the buttons' labels under them (28 units below each button).
    # Top to bottom: the title, "New best!" under it when the run is one, the run's result, the
    # promotion and the buttons with their labels, each clear of the next.
    dy = -60
    p = panel(s, "LevelCompletePanel", "Level complete", (1100, 840), y=dy)
    promotion(s, p, y=dy)
    s.node("NewBest", p, active=False, components={
        "UiRect": rect([0.5, 0.5], [0, dy + 280], [400, 56]),
        "Text": {"text": "New best!", "fontSize": 42.0, "alignment": "MiddleCenter", "color": [1, 0.82, 0.2, 1]}})
    # The run: time, best, medal and the coins of this attempt (RaceClock fills it in).
    s.node("Result", p, components={"UiRect": rect([0.5, 0.5], [0, dy + 200], [1000, 100]),
                                     "Text": {"text": "", "fontSize": 38.0, "alignment": "MiddleCenter",
                                              "color": [1, 1, 1, 1]}})
    button(s, "Next", p, [0.5, 0.5], [330, dy - 240], [150, 150], "next",
           [call("Show", "Canvas/LoadingPanel", "PanelToggle"), call("NextLvlButton")], "Next")
    button(s, "Replay", p, [0.5, 0.5], [110, dy - 240], [150, 150], "replay",
           [call("Show", "Canvas/LoadingPanel", "PanelToggle"), call("ReplayButton")], "Replay")
    button(s, "MainMenu", p, [0.5, 0.5], [-110, dy - 240], [150, 150], "menu", [call("GoToMainMenu")], "Menu")
    button(s, "CoinsVideo", p, [0.5, 0.5], [-330, dy - 240], [150, 150], "video", [call("ShowRewardedVideo")], "+500")

    p = panel(s, "LevelFailPanel", "Level failed", (900, 700))
    promotion(s, p)
    s.node("Result", p, components={"UiRect": rect([0.5, 0.5], [0, 180], [860, 60]),
                                     "Text": {"text": "", "fontSize": 34.0, "alignment": "MiddleCenter",
                                              "color": [1, 1, 1, 1]}})
    button(s, "Replay", p, [0.5, 0.5], [-120, -195], [150, 150], "replay",
           [call("Show", "Canvas/LoadingPanel", "PanelToggle"), call("ReplayButton")], "Replay")
    button(s, "MainMenu", p, [0.5, 0.5], [120, -195], [150, 150], "menu", [call("GoToMainMenu")], "Menu")

    p = panel(s, "GameCompletePanel", "All levels done!", (900, 700))
    promotion(s, p, mirror_of="Canvas/LevelCompletePanel/Promotion",
              comment="The controller rotates the other two panels' pictures; this one shows the same entry, so the "
                      "picture always belongs to the link a tap opens.")
    button(s, "Replay", p, [0.5, 0.5], [-120, -195], [150, 150], "replay",
           [call("Show", "Canvas/LoadingPanel", "PanelToggle"), call("ReplayButton")], "Replay")
    button(s, "MainMenu", p, [0.5, 0.5], [120, -195], [150, 150], "menu", [call("GoToMainMenu")], "Menu")

    p = panel(s, "RevivePanel", "Revive?", (800, 520))
    s.node("Offer", p, components={"UiRect": rect([0.5, 0.5], [0, 40], [700, 80]),
                                    "Text": {"text": "Watch a video to go on from the last checkpoint",
                                             "fontSize": 32.0, "alignment": "MiddleCenter", "color": [1, 1, 1, 1]}})
    button(s, "Revive", p, [0.5, 0.5], [-130, -120], [150, 150], "video", [call("ShowVideoForCar")], "Revive")
    button(s, "GiveUp", p, [0.5, 0.5], [130, -120], [150, 150], "close", [call("CloseRevivePanel")], "Give up")

    p = panel(s, "ExitPanel", "Quit the game?", (800, 480))
    button(s, "Yes", p, [0.5, 0.5], [-130, -80], [150, 150], "yes", [call("YesExit")], "Yes")
    button(s, "No", p, [0.5, 0.5], [130, -80], [150, 150], "close", [call("NoStay")], "No")

    p = s.node("LoadingPanel", "Canvas", active=False, comment="Shown by the reload buttons; the controller fills the bar.",
               components={"UiRect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                           "Image": {"color": [0.05, 0.06, 0.09, 1]}, "PanelToggle": {}})
    s.node("Title", p, components={"UiRect": rect([0.5, 0.5], [0, 80], [800, 90]),
                                    "Text": {"text": "Loading...", "fontSize": 56.0, "alignment": "MiddleCenter",
                                             "color": [1, 1, 1, 1]}})
    s.node("BarBack", p, components={"UiRect": rect([0.5, 0.5], [0, -40], [1000, 48]),
                                      "Image": {"sprite": SPRITES + "bar_back.png"}})
    s.node("Bar", p, components={"UiRect": rect([0.5, 0.5], [0, -40], [992, 40]),
                                  "Image": {"sprite": SPRITES + "bar_fill.png", "fillMethod": "Horizontal",
                                            "fillOrigin": "Left"}})

    with open(os.path.join(ROOT, "content", "scenes", "GamePlay.toml"), "w") as f:
        f.write(s.text())


if __name__ == "__main__":
    os.makedirs(os.path.join(ROOT, "content", "prefabs"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "content", "scenes"), exist_ok=True)
    write_prefab()
    write_materials()
    write_car_prefabs()
    write_scene()
