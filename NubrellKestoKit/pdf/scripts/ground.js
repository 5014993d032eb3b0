
  const colours = [];
  for (const selector of ["body", "html"]) {
    const element = dom.all(selector)[0];
    if (element) colours.push(getComputedStyle(element).backgroundColor);
  }
  return JSON.stringify(colours);