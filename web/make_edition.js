// Puts the reader in a browser together in one folder that runs from disk
// (file://) or from any static web host:
//   node make_edition.js OUTPUT_FOLDER MODULE_JS PAGE_FOLDER SCREEN_FOLDER DECKS_FOLDER TEST_DECK PICTURES_FOLDER VERSION
// The decks and TEST.krt go inside decks.js (a page opened from disk may not
// fetch files beside it), with the names of the pictures there are; the
// service worker's list is every file of the folder, its cache named by
// their contents.
"use strict";
const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const [output, moduleJs, pageFolder, screenFolder, decksFolder, testDeck, picturesFolder, version] =
    process.argv.slice(2);
if (!version) {
    console.error("usage: node make_edition.js OUTPUT MODULE_JS PAGE SCREEN DECKS TEST_DECK PICTURES VERSION");
    process.exit(2);
}

fs.rmSync(output, { recursive: true, force: true });
fs.mkdirSync(path.join(output, "pictures"), { recursive: true });
const copy = (from, name) => fs.copyFileSync(from, path.join(output, name));

for (const name of fs.readdirSync(pageFolder)) {
    if (name !== "sw.js")
        copy(path.join(pageFolder, name), name);
}
copy(path.join(screenFolder, "screen.js"), "screen.js");
copy(path.join(screenFolder, "awake.webm"), "awake.webm");
copy(moduleJs, "yomiban_web.js");

// The pictures' frame names, back from their files' hexadecimal names.
const pictures = [];
if (fs.existsSync(picturesFolder)) {
    for (const file of fs.readdirSync(picturesFolder).sort()) {
        if (!/^([0-9A-F]{2})+\.png$/.test(file))
            continue;
        pictures.push(Buffer.from(file.slice(0, -4), "hex").toString("utf8"));
        fs.copyFileSync(path.join(picturesFolder, file), path.join(output, "pictures", file));
    }
}
if (pictures.length === 0)
    console.warn(`make_edition: no pictures in ${picturesFolder}: frames are drawn as their names`);

const files = {};
for (const name of fs.readdirSync(decksFolder).sort()) {
    if (name.endsWith(".krt"))
        files[name] = fs.readFileSync(path.join(decksFolder, name)).toString("base64");
}
files["TEST.krt"] = fs.readFileSync(testDeck).toString("base64");
fs.writeFileSync(path.join(output, "decks.js"),
    "// Written by make_edition.js: the built-in decks (base64) and the pictures' frame names.\n" +
    `"use strict";\nconst yomibanVersion = ${JSON.stringify(version)};\n` +
    `const yomibanFiles = ${JSON.stringify(files, null, 1)};\n` +
    `const yomibanPictures = ${JSON.stringify(pictures)};\n`);

const listed = [];
const walk = (folder, prefix) => {
    for (const name of fs.readdirSync(folder).sort()) {
        const full = path.join(folder, name);
        if (fs.statSync(full).isDirectory())
            walk(full, `${prefix}${name}/`);
        else
            listed.push(`${prefix}${name}`);
    }
};
walk(output, "");
const hash = crypto.createHash("sha256");
for (const name of listed)
    hash.update(name).update(fs.readFileSync(path.join(output, name)));
const worker = fs.readFileSync(path.join(pageFolder, "sw.js"), "utf8")
    .replace("const cacheName = \"yomiban\";", `const cacheName = "yomiban-${hash.digest("hex").slice(0, 16)}";`)
    .replace("const files = [];", `const files = ${JSON.stringify(["./", ...listed])};`);
fs.writeFileSync(path.join(output, "sw.js"), worker);
