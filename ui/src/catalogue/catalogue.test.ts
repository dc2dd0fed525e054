import { describe, expect, it } from "vitest";
import { get } from "svelte/store";
import { _, locale } from "svelte-i18n";
import { Catalogue, catalogueLanguages, type MessageKey } from "./catalogue.svelte";

// Every key with its English and French text, transcribed independently of the message files.
const expectedTexts: [MessageKey, string, string][] = [
  ["common.import", "Import", "Importer"],
  ["common.export", "Export", "Exporter"],
  ["common.close", "Close", "Fermer"],
  ["common.copy", "Copy", "Copier"],
  ["common.copied", "Copied!", "Copié !"],
  ["common.download", "Download", "Télécharger"],
  ["common.checklists", "Checklists", "Checklists"],
  ["header.toggleSidebar", "Show / hide the side panel", "Afficher / masquer le panneau latéral"],
  ["header.noSim", "no sim", "aucun sim"],
  ["header.simSource", "Simulator source", "Source simulateur"],
  ["header.pinnedActive", "Window pinned on top (on)", "Fenêtre au premier plan (activé)"],
  ["header.pinKeep", "Keep on top", "Garder au premier plan"],
  ["footer.aircraft", "AIRCRAFT", "AÉRONEF"],
  [
    "storage.notSaved",
    "{document}: your last change is not saved yet. Saving is tried again every few seconds, and once more when Quilmora closes.",
    "{document} : votre dernière modification n'est pas encore enregistrée. L'enregistrement est retenté régulièrement, et une dernière fois à la fermeture de Quilmora.",
  ],
  [
    "storage.documentAside",
    "{document}: the stored data could not be read, so the defaults are used. Copy kept at: {copy}",
    "{document} : les données enregistrées étaient illisibles, les valeurs par défaut sont utilisées. Copie conservée ici : {copy}",
  ],
  [
    "storage.profileAside",
    "{document}: the aircraft “{name}” is damaged or too large and was set aside. Copy kept at: {copy}",
    "{document} : l'avion « {name} », endommagé ou trop volumineux, a été mis de côté. Copie conservée ici : {copy}",
  ],
  [
    "storage.memberAside",
    "{document}: the stored “{name}” could not be read and was set aside. Copy kept at: {copy}",
    "{document} : l'entrée « {name} » était illisible et a été mise de côté. Copie conservée ici : {copy}",
  ],
  ["storage.dismiss", "Dismiss", "Masquer"],
  ["storage.document.checklist", "Checklists", "Checklists"],
  ["storage.document.settings", "Settings", "Paramètres"],
  ["storage.document.theme", "Theme", "Thème"],
  ["settings.title", "Settings", "Paramètres"],
  ["settings.language", "Language", "Langue"],
  ["settings.alwaysOnTop", "Always on top", "Premier plan"],
  ["settings.windowOpacity", "Window opacity", "Opacité fenêtre"],
  [
    "settings.opacityHint",
    "Make the window translucent to see the simulator behind (useful when pinned).",
    "Rends la fenêtre translucide pour voir le simulateur derrière (utile en mode épinglé).",
  ],
  ["settings.simulators", "Simulators", "Simulateurs"],
  ["settings.msfsAddress", "MSFS address", "Adresse MSFS"],
  ["settings.msfsPlaceholder", "HOST:PORT from SimConnect.xml", "HÔTE:PORT de SimConnect.xml"],
  ["settings.xplaneAddress", "X-Plane address", "Adresse X-Plane"],
  [
    "settings.addressHost",
    "Not a host name or IP address: write HOST:PORT, e.g. 192.168.1.20:500.",
    "Ni un nom d'hôte ni une adresse IP : écrivez HÔTE:PORT, p. ex. 192.168.1.20:500.",
  ],
  [
    "settings.addressPort",
    "The port is a number from 1 to 65535.",
    "Le port est un nombre de 1 à 65535.",
  ],
  ["settings.addressNeedsPort", "Add the port: HOST:PORT.", "Ajoutez le port : HÔTE:PORT."],
  ["settings.textSize", "Text size", "Taille du texte"],
  [
    "settings.textSizeHint",
    "Ctrl + = larger, Ctrl + - smaller, Ctrl + 0 standard.",
    "Ctrl + = plus grand, Ctrl + - plus petit, Ctrl + 0 taille normale.",
  ],
  [
    "settings.autoAdvance",
    "Go to the next phase when complete",
    "Passer à la phase suivante une fois terminée",
  ],
  ["secondScreen.title", "Second screen", "Second écran"],
  [
    "secondScreen.hint",
    "Show this checklist on a phone, a tablet or another computer on your network.",
    "Affichez cette checklist sur un téléphone, une tablette ou un autre ordinateur de votre réseau.",
  ],
  ["secondScreen.enable", "Serve on the local network", "Servir sur le réseau local"],
  ["secondScreen.port", "Port", "Port"],
  [
    "secondScreen.portInvalid",
    "The port is a number from 1024 to 65535.",
    "Le port est un nombre de 1024 à 65535.",
  ],
  ["secondScreen.address", "Address", "Adresse"],
  [
    "secondScreen.scanToOpen",
    "Scan to open the address, then pair the device.",
    "Scannez pour ouvrir l'adresse, puis appairez l'appareil.",
  ],
  [
    "secondScreen.scanToPair",
    "Scan with the device to pair it, or open the link in its browser.",
    "Scannez avec l'appareil pour l'appairer, ou ouvrez le lien dans son navigateur.",
  ],
  ["secondScreen.validUntil", "Valid once, until {time}", "Valable une fois, jusqu'à {time}"],
  ["secondScreen.newCode", "New pairing code", "Nouveau code d'appairage"],
  ["secondScreen.devices", "Paired devices", "Appareils appairés"],
  ["secondScreen.noDevices", "No device paired yet.", "Aucun appareil appairé."],
  ["secondScreen.lastSeen", "Last seen {time}", "Vu le {time}"],
  ["secondScreen.revoke", "Revoke", "Révoquer"],
  [
    "secondScreen.revokeTitle",
    "Revoke {name}: it must be paired again",
    "Révoquer {name} : il devra être appairé à nouveau",
  ],
  ["secondScreen.deviceName", "Name of {name}", "Nom de {name}"],
  ["pairing.neededTitle", "This screen is not paired", "Cet écran n'est pas appairé"],
  [
    "pairing.needed",
    "On the desktop, open Settings, turn on “Second screen” and press “New pairing code”. Then scan the code with this device, or open the link it shows.",
    "Sur l'ordinateur, ouvrez Paramètres, activez « Second écran » et appuyez sur « Nouveau code d'appairage ». Scannez ensuite le code avec cet appareil, ou ouvrez le lien affiché.",
  ],
  ["pairing.failedTitle", "Pairing failed", "Échec de l'appairage"],
  [
    "pairing.failed",
    "This pairing link was already used or has expired. Ask for a new pairing code on the desktop: Settings, “Second screen”, “New pairing code”.",
    "Ce lien d'appairage a déjà servi ou a expiré. Demandez un nouveau code d'appairage sur l'ordinateur : Paramètres, « Second écran », « Nouveau code d'appairage ».",
  ],
  [
    "pairing.tooMany",
    "Too many pairing attempts. Wait a minute, then ask for a new pairing code on the desktop: Settings, “Second screen”, “New pairing code”.",
    "Trop de tentatives d'appairage. Patientez une minute, puis demandez un nouveau code d'appairage sur l'ordinateur : Paramètres, « Second écran », « Nouveau code d'appairage ».",
  ],
  ["pairing.retry", "Try again", "Réessayer"],
  [
    "connection.offline",
    "Connection to the desktop lost. Reconnecting…",
    "Connexion à l'ordinateur perdue. Reconnexion…",
  ],
  ["controls.title", "Keys and controller buttons", "Touches et boutons de manette"],
  [
    "controls.hint",
    "Work the checklist while the simulator has the focus. They act as the checklist's own keys, in copilot mode.",
    "Utilisez la checklist pendant que le simulateur a le focus. Ils agissent comme les touches de la checklist, en mode copilote.",
  ],
  ["controls.keys", "Desktop-wide keys", "Touches globales"],
  ["controls.buttons", "Joystick and yoke buttons", "Boutons de joystick et de manche"],
  ["controls.key", "Key", "Touche"],
  ["controls.button", "Button", "Bouton"],
  ["controls.pressKey", "Press the keys…", "Appuyez sur les touches…"],
  ["controls.pressButton", "Press a button…", "Appuyez sur un bouton…"],
  ["controls.capture", "Bind a button", "Associer un bouton"],
  ["controls.cancel", "Cancel", "Annuler"],
  ["controls.clear", "Clear", "Effacer"],
  ["controls.noButton", "None", "Aucun"],
  ["controls.buttonName", "{device}, button {button}", "{device}, bouton {button}"],
  ["controls.keyRefused", "Another program holds {key}.", "Un autre programme utilise {key}."],
  [
    "controls.not-x11",
    "This session cannot grab keys for the whole desktop (Wayland). Use controller buttons, or log in to an X11 session.",
    "Cette session ne peut pas capturer de touches pour tout le bureau (Wayland). Utilisez les boutons de manette, ou ouvrez une session X11.",
  ],
  [
    "controls.no-display",
    "Keys cannot be grabbed: there is no display.",
    "Impossible de capturer des touches : aucun affichage.",
  ],
  [
    "controls.unavailable",
    "Keys cannot be grabbed in this session.",
    "Impossible de capturer des touches dans cette session.",
  ],
  [
    "controls.actions.tick-item",
    "Tick the item under the cursor",
    "Cocher l'élément sous le curseur",
  ],
  ["controls.actions.next-item", "Next item", "Élément suivant"],
  ["controls.actions.previous-item", "Previous item", "Élément précédent"],
  ["controls.actions.next-phase", "Next phase", "Phase suivante"],
  ["update.title", "Update", "Mise à jour"],
  ["update.available", "Version {version} available", "Version {version} disponible"],
  ["update.install", "Install", "Installer"],
  ["update.later", "Later", "Plus tard"],
  ["update.notes", "Notes", "Notes"],
  ["update.downloading", "Downloading", "Téléchargement"],
  ["update.failed", "Update failed", "Échec de la mise à jour"],
  ["update.check", "Check now", "Vérifier maintenant"],
  ["update.checking", "Checking", "Vérification"],
  ["update.upToDate", "You are up to date", "Vous êtes à jour"],
  ["update.checkFailed", "Could not check for updates", "Impossible de vérifier les mises à jour"],
  [
    "update.failedHelp",
    "The download or installation could not complete. You can install the latest version manually.",
    "Le téléchargement ou l'installation n'a pas pu aboutir. Vous pouvez installer la dernière version à la main.",
  ],
  [
    "update.failedAntivirus",
    "If it happens again, your antivirus may have quarantined the file: allow it, then run the installer again.",
    "Si cela se reproduit, votre antivirus a peut-être mis le fichier en quarantaine : autorisez-le, puis relancez l'installeur.",
  ],
  ["update.manualDownload", "Download manually", "Télécharger à la main"],
  ["update.retry", "Try again", "Réessayer"],
  ["theme.title", "Theme {name}", "Thème {name}"],
  ["audio.title", "Audio settings", "Réglages audio"],
  ["audio.sounds", "Sounds", "Sons"],
  ["audio.voice", 'Voice ("Check")', "Voix (« Check »)"],
  ["audio.checkSound", "Check sound", "Son de validation"],
  ["audio.clickToPreview", "Click to preview.", "Clique pour écouter."],
  ["audio.soundName.switch", "Switch", "Switch"],
  ["audio.soundName.beep", "Beep", "Bip"],
  ["audio.soundName.click", "Click", "Clic"],
  ["audio.soundName.blip", "Blip", "Blip"],
  ["sidebar.activeAircraft", "Active aircraft", "Aéronef actif"],
  ["sidebar.author", "Author", "Auteur"],
  ["sidebar.language", "Language", "Langue"],
  ["sidebar.flightPhases", "Flight phases", "Phases de vol"],
  ["sidebar.edit", "Edit", "Modifier"],
  ["sidebar.closeEditor", "Close editor", "Fermer l'éditeur"],
  ["sidebar.editChecklistsTitle", "Edit checklists", "Modifier les checklists"],
  [
    "sidebar.resetAircraftTitle",
    "Uncheck all phases of this aircraft",
    "Décocher toutes les phases de cet avion",
  ],
  ["aircraftSelect.searchPlaceholder", "Search an aircraft…", "Rechercher un avion…"],
  ["aircraftSelect.noAircraft", "No aircraft.", "Aucun avion."],
  ["aircraftSelect.newAircraft", "New aircraft", "Nouvel avion"],
  ["checklist.checkAll", "Check all", "Tout cocher"],
  [
    "checklist.checkAllTitle",
    "Check all items in this phase",
    "Cocher tous les items de cette phase",
  ],
  ["checklist.uncheckAll", "Uncheck all", "Tout décocher"],
  [
    "checklist.uncheckAllTitle",
    "Uncheck all items in this phase",
    "Décocher tous les items de cette phase",
  ],
  ["checklist.phaseCompletion", "Phase completion", "Complétion de phase"],
  ["checklist.aircraftTotal", "Aircraft total", "Total avion"],
  ["checklist.copilotMode", "Copilot mode", "Mode copilote"],
  ["checklist.keySpace", "Space", "Espace"],
  ["checklist.hintValidate", "toggle", "valider"],
  ["checklist.hintNavigate", "navigate", "naviguer"],
  ["checklist.hintPhase", "phase", "phase"],
  [
    "checklist.filterPlaceholder",
    "Filter items in this phase…",
    "Filtrer les items de cette phase…",
  ],
  ["checklist.clearFilter", "Clear filter", "Effacer le filtre"],
  ["checklist.noItems", "No item matches the filter.", "Aucun item ne correspond au filtre."],
  [
    "checklist.waitingFor",
    "Waiting for {simulator} at {address}",
    "En attente de {simulator} à {address}",
  ],
  [
    "checklist.msfsNoAddress",
    "MSFS: set the SimConnect address in Settings",
    "MSFS : indiquez l'adresse SimConnect dans les Paramètres",
  ],
  ["checklist.previous", "Previous", "Précédent"],
  ["checklist.next", "Next", "Suivant"],
  ["checklist.phaseComplete", "Phase complete", "Phase terminée"],
  [
    "checklist.allPhasesComplete",
    "Phase complete: that was the last one",
    "Phase terminée : c'était la dernière",
  ],
  ["checklist.jumpToPhases", "Go to the list of phases", "Aller à la liste des phases"],
  ["editor.title", "Interactive editor", "Éditeur interactif"],
  ["editor.close", "Close editor", "Fermer l'éditeur"],
  ["editor.aircraftSheet", "Aircraft details", "Fiche de l'appareil"],
  ["editor.newAircraft", "New aircraft", "Nouvel avion"],
  ["editor.newAircraftTitle", "Create a new blank aircraft", "Créer un nouvel avion vierge"],
  ["editor.deleteAircraftTitle", "Delete this aircraft", "Supprimer cet avion"],
  ["editor.confirmAgainTitle", "Click again to confirm", "Cliquer à nouveau pour confirmer"],
  ["editor.delete", "Delete", "Supprimer"],
  ["editor.confirmQ", "Confirm?", "Confirmer ?"],
  ["editor.confirm", "Confirm", "Confirmer"],
  ["editor.aircraftName", "Aircraft name", "Nom aéronef"],
  ["editor.icaoCode", "ICAO code", "Code ICAO"],
  ["editor.version", "Version", "Version"],
  ["editor.author", "Author", "Auteur"],
  ["editor.phases", "Phases", "Phases"],
  ["editor.newPhase", "New phase", "Nouvelle phase"],
  ["editor.dragToReorder", "Drag to reorder", "Glisser pour réordonner"],
  [
    "editor.confirmDeleteTitle",
    "Click to confirm deletion",
    "Cliquer pour confirmer la suppression",
  ],
  ["editor.deletePhaseTitle", "Delete phase", "Supprimer la phase"],
  ["editor.selectedPhaseName", "Selected phase name", "Nom de la phase sélectionnée"],
  ["editor.elements", "Elements", "Éléments"],
  ["editor.add", "Add", "Ajouter"],
  ["editor.deleteItemTitle", "Delete element", "Supprimer l'élément"],
  ["editor.label", "Label", "Intitulé"],
  ["editor.action", "Action", "Action"],
  ["editor.autoValidation", "Auto-validation (sim)", "Auto-validation (simu)"],
  ["editor.noneManual", "— none (manual) —", "— aucune (manuel) —"],
  ["editor.valuePlaceholder", "value", "valeur"],
  ["editor.noElements", "No element.", "Aucun élément."],
  ["editor.addItem", "Add an item", "Ajouter un item"],
  ["editor.copyJson", "Copy JSON", "Copier JSON"],
  ["editor.brokenRule", "Never ticks", "Ne coche jamais"],
  ["import.title", "Import an aircraft", "Importer un avion"],
  ["import.pasteOrLoad", "Paste JSON, or load a file", "Colle un JSON, ou charge un fichier"],
  ["import.loadFile", "Load a file…", "Charger un fichier…"],
  [
    "import.placeholder",
    "Paste an aircraft JSON here (Quilmora format)…",
    "Colle ici le JSON d'un avion (format Quilmora)…",
  ],
  [
    "import.limit.text",
    "The text is too long: at most {max} characters.",
    "Le texte est trop long : {max} caractères au plus.",
  ],
  [
    "import.limit.phases",
    "Too many phases: at most {max} per aircraft.",
    "Trop de phases : {max} au plus par avion.",
  ],
  [
    "import.limit.itemsPerPhase",
    "A phase has too many items: at most {max} per phase.",
    "Une phase a trop d'items : {max} au plus par phase.",
  ],
  [
    "import.limit.items",
    "Too many items: at most {max} per aircraft.",
    "Trop d'items : {max} au plus par avion.",
  ],
  [
    "import.limit.shortText",
    "Field “{field}” too long: at most {max} characters.",
    "Champ « {field} » trop long : {max} caractères au plus.",
  ],
  [
    "import.limit.longText",
    "Field “{field}” too long: at most {max} characters.",
    "Champ « {field} » trop long : {max} caractères au plus.",
  ],
  [
    "import.limit.ruleDepth",
    "An auto-validation rule is nested too deeply: at most {max} levels.",
    "Une règle d'auto-validation est trop imbriquée : {max} niveaux au plus.",
  ],
  [
    "import.limit.ruleValues",
    "An auto-validation rule holds too many values: at most {max}.",
    "Une règle d'auto-validation contient trop de valeurs : {max} au plus.",
  ],
  ["import.archive", "{name}: {count} files to import", "{name} : {count} fichiers à importer"],
  ["import.removeArchive", "Remove the archive", "Retirer l'archive"],
  [
    "import.notZip",
    "This file is not a ZIP archive that can be read.",
    "Ce fichier n'est pas une archive ZIP lisible.",
  ],
  [
    "import.archiveTooLarge",
    "The archive is too large: at most {max} characters of profiles.",
    "L'archive est trop grande : {max} caractères de profils au plus.",
  ],
  [
    "import.replaceWarning",
    "You have changed {names}: importing replaces your version. Undo stays offered for 10 seconds.",
    "Tu as modifié {names} : l'import remplace ta version. Annuler reste proposé 10 secondes.",
  ],
  ["import.replace", "Replace", "Remplacer"],
  ["import.imported", "Aircraft imported: {count}.", "Avions importés : {count}."],
  ["import.refused", "Not imported:", "Non importés :"],
  ["import.entry", "{name}: {reason}", "{name} : {reason}"],
  [
    "import.ruleWarning",
    "Rules that can never tick, kept as they are; correct them in the editor:",
    "Règles qui ne cochent jamais, gardées telles quelles ; corrige-les dans l'éditeur :",
  ],
  [
    "import.ruleAt",
    "{aircraft} › {phase} › {item}: {problem}",
    "{aircraft} › {phase} › {item} : {problem}",
  ],
  [
    "import.replaced",
    "“{aircraft}” replaced by the import.",
    "« {aircraft} » remplacé par l'import.",
  ],
  [
    "import.backupImported",
    "Aircraft imported from the backup: {count}.",
    "Avions importés depuis la sauvegarde : {count}.",
  ],
  ["import.refusal.notJsonFile", "not a .json file", "pas un fichier .json"],
  [
    "import.refusal.unreadable",
    "packed in a way that cannot be read",
    "compressé d'une façon illisible",
  ],
  ["import.rule.notARule", "not a rule", "ce n'est pas une règle"],
  [
    "import.rule.unknownVariable",
    "unknown variable “{variable}”",
    "variable inconnue « {variable} »",
  ],
  ["import.rule.unknownOperator", "unknown operator {op}", "opérateur inconnu {op}"],
  ["import.rule.missingOperator", "no operator", "aucun opérateur"],
  [
    "import.rule.notANumber",
    "“{op}” compares numbers, and {variable} is on or off",
    "« {op} » compare des nombres, et {variable} est vrai ou faux",
  ],
  [
    "import.rule.valueBoolean",
    "{variable} is on or off: the value must be true or false",
    "{variable} est vrai ou faux : la valeur doit être true ou false",
  ],
  [
    "import.rule.valueNumber",
    "{variable} is a number: the value must be a number",
    "{variable} est un nombre : la valeur doit être un nombre",
  ],
  [
    "import.rule.valueRange",
    "“between” needs two numbers, low then high",
    "« between » demande deux nombres, le plus petit d'abord",
  ],
  [
    "import.rule.emptyRange",
    "nothing lies between {low} and {high}: give the low bound first",
    "rien n'est entre {low} et {high} : mets la borne basse d'abord",
  ],
  ["export.title", "Export", "Exporter"],
  ["export.currentAircraft", "Current aircraft", "Avion courant"],
  ["export.allAircraft", "All aircraft", "Tous les avions"],
  ["export.downloadAllZip", "Download all aircraft (.zip)", "Télécharger tous les avions (.zip)"],
  [
    "export.zipHint",
    "A ZIP archive with one JSON file per aircraft ({count}).",
    "Une archive ZIP avec un fichier JSON par avion ({count}).",
  ],
  ["undo.region", "Undo the last change", "Annuler la dernière modification"],
  ["undo.undo", "Undo", "Annuler"],
  ["undo.dismiss", "Dismiss", "Masquer"],
  ["undo.phaseUnchecked", "Phase “{phase}” unchecked.", "Phase « {phase} » décochée."],
  [
    "undo.aircraftUnchecked",
    "All phases of “{aircraft}” unchecked.",
    "Toutes les phases de « {aircraft} » décochées.",
  ],
  ["undo.aircraftDeleted", "“{aircraft}” deleted.", "« {aircraft} » supprimé."],
  [
    "undo.builtInRestored",
    "“{aircraft}” restored as shipped.",
    "« {aircraft} » rétabli d'origine.",
  ],
  [
    "undo.builtInsRestored",
    "Built-in aircraft restored as shipped: {count}.",
    "Avions d'origine rétablis : {count}.",
  ],
  ["restore.title", "Built-in aircraft", "Avions d'origine"],
  [
    "restore.hint",
    "Brings back deleted or edited built-in aircraft as shipped. Your own aircraft stay as they are.",
    "Rétablit les avions d'origine supprimés ou modifiés. Tes propres avions restent tels quels.",
  ],
  ["restore.all", "Restore all ({count})", "Tout rétablir ({count})"],
  ["restore.one", "Restore", "Rétablir"],
  ["restore.oneTitle", "Restore “{aircraft}” as shipped", "Rétablir « {aircraft} » d'origine"],
  ["restore.deleted", "deleted", "supprimé"],
  ["restore.edited", "edited", "modifié"],
];

function keysOf(tree: object, prefix = ""): string[] {
  return Object.entries(tree).flatMap(([name, value]) =>
    typeof value === "string" ? [prefix + name] : keysOf(value, `${prefix}${name}.`),
  );
}

describe("catalogue contents", () => {
  it("holds the same keys in both languages, and only the listed ones", () => {
    const listed = expectedTexts.map(([key]) => key).sort();
    expect(keysOf(catalogueLanguages.en).sort()).toEqual(listed);
    expect(keysOf(catalogueLanguages.fr).sort()).toEqual(listed);
  });

  it.each(expectedTexts)(
    "%s reads exactly as written in both languages",
    (key, english, french) => {
      const catalogue = new Catalogue();
      catalogue.setLanguage("en");
      expect(catalogue.text(key)).toBe(english);
      catalogue.setLanguage("fr");
      expect(catalogue.text(key)).toBe(french);
    },
  );

  it("keeps typographic characters as single characters", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("fr");
    expect(catalogue.text("aircraftSelect.searchPlaceholder")).toMatch(/avion\u2026$/);
    expect(catalogue.text("audio.voice")).toBe("Voix (\u00ab Check \u00bb)");
    expect(catalogue.text("editor.noneManual").startsWith("\u2014 ")).toBe(true);
  });
});

describe("catalogue lookups", () => {
  it.each([
    ["en", "update.available", { version: "0.3.0" }, "Version 0.3.0 available"],
    ["fr", "update.available", { version: "0.3.0" }, "Version 0.3.0 disponible"],
    ["en", "export.zipHint", { count: 12 }, "A ZIP archive with one JSON file per aircraft (12)."],
    [
      "fr",
      "export.zipHint",
      { count: 1200 },
      "Une archive ZIP avec un fichier JSON par avion (1200).",
    ],
    ["fr", "theme.title", { name: "NVG" }, "Thème NVG"],
    ["fr", "sidebar.closeEditor", { unused: 1 }, "Fermer l'éditeur"],
  ] as const)("in %s, %s with %o reads %s", (language, key, values, expected) => {
    const catalogue = new Catalogue();
    catalogue.setLanguage(language);
    expect(catalogue.text(key, values)).toBe(expected);
  });

  it("switches every text at once, for runes code and for $_ in templates", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("fr");
    expect(catalogue.text("checklist.copilotMode")).toBe("Mode copilote");
    expect(get(_)("checklist.copilotMode")).toBe("Mode copilote");
    catalogue.setLanguage("en");
    expect(catalogue.text("checklist.copilotMode")).toBe("Copilot mode");
    expect(get(_)("checklist.copilotMode")).toBe("Copilot mode");
  });

  it("shows English for a language it has no texts for, and still reports that language", () => {
    const catalogue = new Catalogue();
    catalogue.setLanguage("de");
    expect(catalogue.language).toBe("de");
    expect(get(locale)).toBe("de");
    expect(catalogue.text("checklist.copilotMode")).toBe("Copilot mode");
    expect(catalogue.text("update.available", { version: "1.0.0" })).toBe(
      "Version 1.0.0 available",
    );
  });

  it("starts in English", () => {
    expect(new Catalogue().language).toBe("en");
    expect(new Catalogue().text("footer.aircraft")).toBe("AIRCRAFT");
  });
});
