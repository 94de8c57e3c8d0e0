// Colour statistics of a screenshot, decoded by the page itself (the browser reads PNG).
export async function pixelStats(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = "data:image/png;base64," + base64;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext("2d");
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, image.width, image.height).data;
    const counts = new Map();
    let bright = 0;
    let dark = 0;
    const pixels = data.length / 4;
    for (let i = 0; i < data.length; i += 4) {
      const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
      const luma = 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
      if (luma > 150) bright++;
      if (luma < 40) dark++;
    }
    let largest = 0;
    for (const n of counts.values()) largest = Math.max(largest, n);
    return {
      distinctColours: counts.size,
      largestColourShare: largest / pixels,
      brightShare: bright / pixels,
      darkShare: dark / pixels,
    };
  }, png.toString("base64"));
}
