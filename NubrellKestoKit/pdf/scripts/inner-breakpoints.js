
  const root = dom.all(".markdown-body")[0];
  if (!root) return JSON.stringify({ blocks: [], lines: [] });
  const sy = window.scrollY;
  const boxes = [];
  const lineTops = [];
  const lineHeights = new Map();
  const lineHeightOf = (element) => {
    if (!lineHeights.has(element)) lineHeights.set(element, parseFloat(getComputedStyle(element).lineHeight));
    return lineHeights.get(element);
  };
  const range = dom.range();
  const walker = dom.walker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!/\S/.test(node.data) || !node.parentElement) continue;
    const lineHeight = lineHeightOf(node.parentElement);
    range.selectNodeContents(node);
    for (const rect of range.getClientRects()) {
      if (!(rect.height > 0) || !(rect.width > 0)) continue;
      const inset = Number.isFinite(lineHeight) && rect.height > lineHeight ? (rect.height - lineHeight) / 2 : 0;
      const top = rect.top + sy + inset;
      boxes.push([top, rect.bottom + sy - inset]);
      lineTops.push(top);
    }
  }
  for (const element of Element.prototype.querySelectorAll.call(root, "img, svg, video, canvas, iframe, object, embed, mjx-container")) {
    const rect = dom.rect(element);
    if (!(rect.height > 0)) continue;
    boxes.push([rect.top + sy, rect.bottom + sy]);
    lineTops.push(rect.top + sy);
  }
  for (const extent of formulaInk()) {
    boxes.push(extent);
    lineTops.push(extent[0]);
  }
  const blockTops = [];
  for (const element of Element.prototype.querySelectorAll.call(root, "*")) {
    const display = getComputedStyle(element).display;
    if (display === "none" || display === "contents" || display.startsWith("inline")) continue;
    const rect = dom.rect(element);
    if (rect.height > 0) blockTops.push(rect.top + sy);
  }
  // Inside a box means strictly inside, by more than a rounding error.
  const slack = 0.5;
  const inner = boxes.filter((box) => box[1] - box[0] > 2 * slack)
                     .map((box) => [box[0] + slack, box[1] - slack])
                     .sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const box of inner) {
    const last = merged[merged.length - 1];
    if (last && box[0] <= last[1]) last[1] = Math.max(last[1], box[1]);
    else merged.push(box.slice());
  }
  const free = (offset) => {
    let low = 0, high = merged.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      if (merged[middle][1] <= offset) low = middle + 1;
      else if (merged[middle][0] >= offset) high = middle - 1;
      else return false;
    }
    return true;
  };
  const keep = (offsets) => offsets.filter((offset) => Number.isFinite(offset) && offset > 0 && free(offset));
  return JSON.stringify({ blocks: keep(blockTops), lines: keep(lineTops) });
