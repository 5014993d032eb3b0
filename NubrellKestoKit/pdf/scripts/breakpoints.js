
  const offsets = [];
  for (const element of dom.all(".markdown-body > *, .markdown-body tr")) {
    const previous = element.previousElementSibling;
    if (previous && /^H[1-6]$/.test(previous.tagName) && element.parentElement === previous.parentElement) continue;
    offsets.push(dom.rect(element).top + window.scrollY);
  }
  for (const pre of dom.all(".markdown-body pre")) {
    const walker = dom.walker(pre, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      let position = 0;
      for (const line of node.textContent.split("\n")) {
        if (line.length > 0) {
          const range = dom.range();
          range.setStart(node, position);
          range.setEnd(node, position + line.length);
          const rects = range.getClientRects();
          if (rects.length > 0) offsets.push(rects[0].top + window.scrollY);
        }
        position += line.length + 1;
      }
    }
  }
  // A break point inside a formula's ink moves up to the ink's top: the formula goes whole to the next page.
  const ink = formulaInk();
  const moved = offsets.map((offset) => {
    for (const extent of ink) if (offset > extent[0] && offset < extent[1]) return extent[0];
    return offset;
  });
  return JSON.stringify(moved.filter((offset) => Number.isFinite(offset) && offset > 0));