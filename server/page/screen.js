// The picture box of よみばん on a canvas, shared by the hall page and the
// reader in a browser: the frames' pictures, fetched and decoded ahead of
// their time, and the one way a frame, a countdown, 中断 or the dark screen
// is drawn.
"use strict";

// Each picture by its address, fetched and decoded once, ahead of its frame.
// One whose fetch failed (a connection dropped on the way) is forgotten, so
// that the next time it is asked for (its frame announced, or the deck's list
// sent again on reconnecting) it is fetched again rather than kept broken.
class PictureCache {
    // makeImage: () => an object with `src` and `decode()`, as an Image.
    constructor(makeImage) {
        this.makeImage = makeImage;
        this.images = new Map();
    }

    // The picture at `src`, fetching it if need be; `decoded(image)` is
    // called once it is ready to draw.
    get(src, decoded) {
        if (!src)
            return null;
        let image = this.images.get(src);
        if (!image) {
            image = this.makeImage();
            image.src = src;
            this.images.set(src, image);
            image.decode().then(
                () => decoded(image),
                () => {
                    if (this.images.get(src) === image)
                        this.images.delete(src);
                });
        }
        return image;
    }
}

// Whether an image is decoded and can be drawn: until then its frame shows
// its stand-in (its name on white).
function pictureReady(image) {
    return !!image && image.complete && image.naturalWidth > 0;
}

// The picture box on a canvas that fills its place on the page, letterboxed
// to the pictures' proportions.
class FrameScreen {
    constructor(canvas, fontFamily) {
        this.canvas = canvas;
        this.context = canvas.getContext("2d");
        this.fontFamily = fontFamily;
        // The picture box's proportions, for frames drawn without a picture.
        this.boxShape = { width: 720, height: 671 };
    }

    // The canvas's pixels follow its size on the page and the screen's density.
    resize() {
        const ratio = window.devicePixelRatio || 1;
        this.canvas.width = Math.round(this.canvas.clientWidth * ratio);
        this.canvas.height = Math.round(this.canvas.clientHeight * ratio);
    }

    letterboxed(width, height) {
        const canvas = this.canvas;
        const scale = Math.min(canvas.width / width, canvas.height / height);
        const w = Math.round(width * scale);
        const h = Math.round(height * scale);
        return { x: Math.round((canvas.width - w) / 2), y: Math.round((canvas.height - h) / 2), w, h };
    }

    // Where the picture is on the screen, in CSS pixels.
    pictureRect() {
        const ratio = window.devicePixelRatio || 1;
        const area = this.letterboxed(this.boxShape.width, this.boxShape.height);
        const at = this.canvas.getBoundingClientRect();
        return { x: at.left + area.x / ratio, y: at.top + area.y / ratio, w: area.w / ratio, h: area.h / ratio };
    }

    fittedText(text, area, colour) {
        if (!text)
            return;
        const context = this.context;
        const inner = { w: area.w * 0.8, h: area.h * 0.8 };
        let size = inner.h;
        context.font = `bold ${size}px ${this.fontFamily}`;
        while (size > 8 && context.measureText(text).width > inner.w) {
            size = Math.floor(size * 0.9);
            context.font = `bold ${size}px ${this.fontFamily}`;
        }
        context.fillStyle = colour;
        context.textAlign = "center";
        context.textBaseline = "middle";
        context.fillText(text, area.x + area.w / 2, area.y + area.h / 2);
    }

    // Draws what the box shows: `blank` darkens it all; else the countdown
    // ({text, warned}), or the frame ({name, image, certainMark}: its
    // picture, or its name on white until the picture is decoded, 、 as white
    // alone), with a 中断 band over it while `paused`.
    draw({ blank = false, countdown = null, frame = null, paused = false }) {
        const context = this.context;
        context.fillStyle = "#000";
        context.fillRect(0, 0, this.canvas.width, this.canvas.height);
        if (blank)
            return;
        const box = this.letterboxed(this.boxShape.width, this.boxShape.height);
        if (countdown) {
            context.fillStyle = countdown.warned ? "#B00020" : "#FFFFFF";
            context.fillRect(box.x, box.y, box.w, box.h);
            this.fittedText(countdown.text, box, countdown.warned ? "#FFFFFF" : "#000000");
        } else if (frame) {
            const image = frame.image;
            let area = box;
            if (pictureReady(image)) {
                area = this.letterboxed(image.naturalWidth, image.naturalHeight);
                context.drawImage(image, area.x, area.y, area.w, area.h);
            } else if (frame.name) {
                context.fillStyle = "#FFFFFF";
                context.fillRect(box.x, box.y, box.w, box.h);
                if (frame.name !== "、")
                    this.fittedText(frame.name, box, "#000000");
            }
            // The practice mark once the card is certain: thin along the
            // picture's foot, yet a few pixels even on a small screen.
            if (frame.certainMark) {
                const height = Math.max(4, Math.floor(area.h / 64));
                context.fillStyle = "#E06000";
                context.fillRect(area.x, area.y + area.h - height, area.w, height);
            }
        }
        if (paused) {
            const band = { x: box.x, y: box.y + box.h * 0.4, w: box.w, h: box.h * 0.2 };
            context.fillStyle = "rgba(0, 0, 0, 0.75)";
            context.fillRect(band.x, band.y, band.w, band.h);
            this.fittedText("中断", band, "#FFFFFF");
        }
    }
}

if (typeof module !== "undefined")
    module.exports = { PictureCache, FrameScreen, pictureReady };
